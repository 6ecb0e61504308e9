// Fixes applied: edits taken whole or not at all, never two on one byte,
// written into the data in one pass.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Fixes.h"

namespace lorvik {
namespace {

ByteEdit Edit(std::int64_t offset, int deleted, std::string insert) {
    ByteEdit edit;
    edit.place.length = deleted;
    edit.offset = offset;
    edit.insert = std::move(insert);
    return edit;
}

Fault FaultWith(FixTier tier, std::vector<ByteEdit> edits) {
    Fault fault;
    Explanation explanation;
    explanation.fix = Fix{tier, FixReason::TrailingBlanks, std::move(edits), DataConversion::None};
    fault.explanation = explanation;
    return fault;
}

TEST(FixesTest, ApplyEditsWritesEachInPlace) {
    const std::vector<ByteEdit> edits = {Edit(0, 0, ">"), Edit(2, 2, "XY"), Edit(5, 1, ""), Edit(7, 0, "\r\n")};
    EXPECT_EQ(ApplyEdits("abcdefg", edits), ">abXYeg\r\n");
    EXPECT_EQ(ApplyEdits("abc", {}), "abc");
}

TEST(FixesTest, ApplyEditsRefusesWhatCannotApplyTogether) {
    const std::vector<std::vector<ByteEdit>> refused = {
        {Edit(3, 1, ""), Edit(1, 1, "")},  // out of order
        {Edit(1, 3, ""), Edit(2, 1, "")},  // overlapping
        {Edit(2, 0, "a"), Edit(2, 0, "b")},  // two insertions at one place
        {Edit(6, 1, "")},                   // past the end
        {Edit(-1, 1, "")},                  // before the start
    };
    for (const std::vector<ByteEdit>& edits : refused) {
        EXPECT_THROW(ApplyEdits("abcdef", edits), std::invalid_argument) << edits.size() << " at " << edits[0].offset;
    }
}

TEST(FixesTest, ChosenEditsTakeWholeFixesByTier) {
    const std::vector<Fault> faults = {
        FaultWith(FixTier::Safe, {Edit(10, 2, "")}),
        FaultWith(FixTier::Confirm, {Edit(4, 1, "0")}),
        // Overlaps the first: left out whole, its other edit with it.
        FaultWith(FixTier::Safe, {Edit(0, 1, "Z"), Edit(11, 1, "")}),
        FaultWith(FixTier::Safe, {Edit(12, 0, "\r\n")}),
        Fault{},  // no explanation
    };
    const std::vector<ByteEdit> safe = ChosenEdits(faults, {}, false);
    EXPECT_EQ(safe, (std::vector<ByteEdit>{Edit(10, 2, ""), Edit(12, 0, "\r\n")}));
    const std::vector<ByteEdit> all = ChosenEdits(faults, {}, true);
    EXPECT_EQ(all, (std::vector<ByteEdit>{Edit(4, 1, "0"), Edit(10, 2, ""), Edit(12, 0, "\r\n")}));
    EXPECT_EQ(ApplyEdits("0123456789  ", all), "0123056789\r\n");
}

// A conversion of the whole data is taken once, a code page only once, and
// the code page goes before the line ends.
TEST(FixesTest, ConversionsOnceAndInOrder) {
    const auto diagnosis = [](DataConversion conversion) {
        Diagnosis d;
        d.fix = Fix{FixTier::Confirm, FixReason::CodePage, {}, conversion};
        return d;
    };
    const std::vector<Diagnosis> diagnoses = {diagnosis(DataConversion::LfLineEnds), diagnosis(DataConversion::FromUtf8),
                                              diagnosis(DataConversion::FromWindows1250),
                                              diagnosis(DataConversion::LfLineEnds)};
    EXPECT_EQ(ChosenConversions({}, diagnoses, true),
              (std::vector<DataConversion>{DataConversion::FromUtf8, DataConversion::LfLineEnds}));
    EXPECT_TRUE(ChosenConversions({}, diagnoses, false).empty());
}

}  // namespace
}  // namespace lorvik
