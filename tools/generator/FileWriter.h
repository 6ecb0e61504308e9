// Writes one file from its plan: the header, the company name, the records
// with their text and symbol lines, the trailer, and the summary of it all.
// Every random choice of a file, the plan's too, comes from the writer's one
// Random in the order the writer asks for it: that makes a seed give the
// same bytes.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/generator/DataGenerator.h"
#include "tools/generator/OutputBuffer.h"
#include "tools/generator/Plan.h"
#include "tools/generator/Random.h"

namespace lorvik::gen {

class FileWriter {
public:
    FileWriter(const GenOptions& o, ByteSink& sink) : m_o(o), m_rnd(RandomOfFile(o.seed)), m_buf(sink) {}

    GenSummary Run();

private:
    char* EndLine(char* p);
    char* PutLineEnd(char* p) const;
    void WriteHeader();
    Combo ChooseCombo(std::int64_t i);
    std::int64_t ChooseAmount();
    // The specific symbol of the transaction record.
    void ChooseSpecificSymbol(int agenda, int* d);
    void WriteRecord(std::int64_t index);
    std::int64_t OtherBankCode();
    static void AddTo(RecapTotals& t, int type, std::int64_t amount);
    void WriteTrailer();

    const GenOptions& m_o;
    Random m_rnd;
    OutputBuffer m_buf;
    Plan m_plan;
    std::vector<Combo> m_order;  // the first records: every combo once
    int m_amountDigits = 1;
    GenSummary m_sum;
};

}  // namespace lorvik::gen
