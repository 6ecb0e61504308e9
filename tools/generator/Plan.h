// The plan of one file: everything decided before the first record, so that
// options that cannot give a valid file are refused before a byte is written.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "tools/generator/DataGenerator.h"
#include "tools/generator/Random.h"

namespace lorvik::gen {

struct Combo {
    int type;
    int agendaNumber;  // 1..13, or kOtherBank
};

struct Plan {
    int paymentCode = 0;
    int collectionCode = 0;
    std::array<int, 10> pooling{};
    std::array<int, 6> poolingPrefix{};
    bool exempt = false;
    int periodYear = 0;
    int periodMonth = 0;
    int periodDays = 0;
    std::int64_t maxAmount = 0;
    std::vector<Combo> combos;       // every kind of record the file can hold
    std::vector<Combo> payments;     // the combos of type 11
    std::vector<Combo> collections;  // the combos of type 32
};

// Throws std::invalid_argument when the options cannot give a valid file.
Plan MakePlan(const GenOptions& o, Random& rnd);

}  // namespace lorvik::gen
