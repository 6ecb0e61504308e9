// Applying fixes: the edits of the chosen fixes taken whole or not at all,
// so that no two overlap, then written into a copy of the data in one pass.
#include "engine/Fixes.h"

#include <algorithm>
#include <stdexcept>

#include "engine/CodePages.h"

namespace lorvik {

namespace {

// Safe fixes are always taken; a fix of any other tier only when withConfirmed is set.
bool Chosen(const Fix& fix, bool withConfirmed) { return fix.tier == FixTier::Safe || withConfirmed; }

// Every fix offered, in the order of the faults, then of the diagnoses.
template <typename Visit>
void EachFix(std::span<const Fault> faults, std::span<const Diagnosis> diagnoses, Visit visit) {
    // The order decides conflicts: the callers keep what they took first, so a fault's fix wins
    // over a diagnosis's fix that clashes with it.
    for (const Fault& fault : faults) {
        if (fault.explanation && fault.explanation->fix) visit(*fault.explanation->fix);
    }
    for (const Diagnosis& diagnosis : diagnoses) {
        if (diagnosis.fix) visit(*diagnosis.fix);
    }
}

// Two edits overlap when they delete a byte in common, or when one inserts
// where the other deletes (inside it) or inserts too (the order of two
// insertions at one place would be a guess).
bool Overlap(const ByteEdit& a, const ByteEdit& b) {
    // Ends are exclusive. A deletion of 3 bytes at 10 ends at 13, so an insertion at 11 clashes
    // with it, while an insertion or another deletion at 13 does not.
    const std::int64_t aEnd = a.offset + a.place.length;
    const std::int64_t bEnd = b.offset + b.place.length;
    // Equal offsets clash even when one edit only inserts, which matches ApplyEdits, where offsets
    // must strictly rise.
    if (a.offset == b.offset) return true;
    if (a.place.length == 0) return a.offset > b.offset && a.offset < bEnd;
    if (b.place.length == 0) return b.offset > a.offset && b.offset < aEnd;
    return a.offset < bEnd && b.offset < aEnd;
}

bool EditBefore(const ByteEdit& a, const ByteEdit& b) { return a.offset < b.offset; }

}  // namespace

std::vector<ByteEdit> ChosenEdits(std::span<const Fault> faults, std::span<const Diagnosis> diagnoses,
                                  bool withConfirmed) {
    std::vector<ByteEdit> taken;
    EachFix(faults, diagnoses, [&](const Fix& fix) {
        // Returning from the lambda skips only this fix. One without edits may still carry a
        // conversion, which ChosenConversions picks up.
        if (!Chosen(fix, withConfirmed) || fix.edits.empty()) return;
        for (std::size_t i = 0; i < fix.edits.size(); ++i) {
            for (std::size_t j = 0; j < i; ++j) {
                if (Overlap(fix.edits[i], fix.edits[j])) return;  // a fix at odds with itself is left out
            }
            for (const ByteEdit& earlier : taken) {
                if (Overlap(fix.edits[i], earlier)) return;
            }
        }
        // Reached only after every edit of the fix passed both checks, so a fix is never half
        // taken.
        taken.insert(taken.end(), fix.edits.begin(), fix.edits.end());
    });
    // Fixes come in the order of the faults, not of their places, and ApplyEdits needs rising
    // offsets.
    std::stable_sort(taken.begin(), taken.end(), EditBefore);
    return taken;
}

// Offsets count bytes of the original data, not of the result, so earlier edits never shift later
// ones. In "abcdef", an edit at 2 that deletes 1 byte and inserts "XY" gives "abXYdef", with
// copied standing at 3 afterwards.
std::string ApplyEdits(std::string_view data, std::span<const ByteEdit> edits) {
    const auto size = static_cast<std::int64_t>(data.size());
    std::string result;
    result.reserve(data.size());
    std::int64_t copied = 0;  // the data is copied up to here
    // Below any valid offset, so that a first edit at 0 passes the check.
    std::int64_t previous = -1;
    for (const ByteEdit& edit : edits) {
        // Two edits at one place are refused too: their order would be a guess.
        if (edit.offset < copied || edit.offset <= previous || edit.place.length < 0 ||
            edit.offset + edit.place.length > size) {
            throw std::invalid_argument("ApplyEdits: edits out of order, overlapping or outside the data");
        }
        previous = edit.offset;
        result.append(data.substr(static_cast<std::size_t>(copied), static_cast<std::size_t>(edit.offset - copied)));
        result += edit.insert;
        copied = edit.offset + edit.place.length;
    }
    // The check above keeps copied within the data, so this takes the tail, or the whole data when
    // there are no edits.
    result.append(data.substr(static_cast<std::size_t>(copied)));
    return result;
}

std::vector<DataConversion> ChosenConversions(std::span<const Fault> faults, std::span<const Diagnosis> diagnoses,
                                              bool withConfirmed) {
    std::vector<DataConversion> conversions;
    EachFix(faults, diagnoses, [&](const Fix& fix) {
        if (!Chosen(fix, withConfirmed) || fix.conversion == DataConversion::None) return;
        // One code page only: the first offered.
        const bool codePage = fix.conversion != DataConversion::LfLineEnds;
        // Refuses a repeated conversion and a second code page. With FromUtf8 taken, a later
        // FromIso88592 is dropped, but LfLineEnds can still join it.
        for (DataConversion taken : conversions) {
            if (taken == fix.conversion || (codePage && taken != DataConversion::LfLineEnds)) return;
        }
        conversions.push_back(fix.conversion);
    });
    // The code page before the line ends (both leave the other's bytes alone).
    std::stable_sort(conversions.begin(), conversions.end(), [](DataConversion a, DataConversion b) {
        // Comparing the two truth values with > puts the code page, which is true, in front.
        return (a != DataConversion::LfLineEnds) > (b != DataConversion::LfLineEnds);
    });
    return conversions;
}

std::string ConvertData(std::string_view data, DataConversion conversion) {
    std::string result;
    result.reserve(data.size() + data.size() / 32);
    switch (conversion) {
    case DataConversion::None: result = data; break;
    case DataConversion::LfLineEnds:
        for (std::size_t i = 0; i < data.size(); ++i) {
            // Only a bare LF gains a CR: "a\nb\r\n" becomes "a\r\nb\r\n", and a second run would
            // change nothing.
            if (data[i] == '\n' && (i == 0 || data[i - 1] != '\r')) result += '\r';
            result += data[i];
        }
        break;
    case DataConversion::FromWindows1250:
    case DataConversion::FromIso88592: {
        const auto& table =
            conversion == DataConversion::FromWindows1250 ? codepage::kWindows1250ToCp852 : codepage::kIso88592ToCp852;
        for (const char c : data) {
            const std::uint8_t letter = table[static_cast<std::uint8_t>(c)];
            // A zero in the table means no counterpart, and the byte stays as it was.
            result += letter != 0 ? static_cast<char>(letter) : c;
        }
        break;
    }
    case DataConversion::FromUtf8:
        for (std::size_t i = 0; i < data.size();) {
            const auto lead = static_cast<std::uint8_t>(data[i]);
            const auto length = static_cast<std::size_t>(codepage::Utf8SequenceLength(lead));
            // The mask strips the length bits of the lead byte. For C4 8D the length is 2, the
            // mask 1F leaves 4, and the loop makes (4 << 6) | 0D = 10D.
            char32_t code = lead & (0x7F >> length);
            std::size_t n = 1;
            while (length > 0 && n < length && i + n < data.size() &&
                   codepage::IsUtf8Continuation(static_cast<std::uint8_t>(data[i + n]))) {
                code = (code << 6) | (static_cast<std::uint8_t>(data[i + n]) & 0x3F);
                ++n;
            }
            // A sequence cut short by the end of the data or by a byte that doesn't continue it
            // leaves n below length, and so counts as no letter.
            const std::uint8_t letter = (length > 0 && n == length) ? codepage::Cp852LetterOf(code) : 0;
            if (letter != 0) {
                result += static_cast<char>(letter);
                i += n;
            } else {
                // Only one byte is copied and reading resumes at the next, so what can't be
                // converted is kept and a letter right after a broken sequence is still found.
                result += data[i];
                ++i;
            }
        }
        break;
    }
    return result;
}

std::string CorrectedData(std::string_view data, std::span<const Fault> faults, std::span<const Diagnosis> diagnoses,
                          bool withConfirmed) {
    return FixedData(data, ChosenEdits(faults, diagnoses, withConfirmed),
                     ChosenConversions(faults, diagnoses, withConfirmed));
}

std::string FixedData(std::string_view data, std::span<const ByteEdit> edits,
                      std::span<const DataConversion> conversions) {
    // Edits go first because their offsets fit only the unconverted data; a conversion may change
    // its length. The inserted text is therefore converted along with the rest.
    std::string result = ApplyEdits(data, edits);
    for (const DataConversion conversion : conversions) result = ConvertData(result, conversion);
    return result;
}

// Cuts edits of the joined data down to one volume, with offsets counted from that volume's start.
// For a volume at 100 of size 50, deleting 10 bytes at 145 becomes 5 bytes at 45; the volume from
// 150 gets the other 5 at its offset 0.
std::vector<ByteEdit> EditsOfVolume(std::span<const ByteEdit> edits, std::int64_t start, std::int64_t size, bool last) {
    std::vector<ByteEdit> inside;
    const std::int64_t end = start + size;
    for (const ByteEdit& edit : edits) {
        const std::int64_t from = edit.offset;
        const std::int64_t to = edit.offset + edit.place.length;
        // The inserted text belongs to the volume where the edit begins, so it is written once. An
        // edit at the very end of a volume goes to the next one, except in the last, which has
        // none after it.
        const bool writesHere = (from >= start && from < end) || (last && from == end);
        const std::int64_t cutFrom = std::max(from, start);
        const std::int64_t cutTo = std::min(to, end);
        if (!writesHere && cutFrom >= cutTo) continue;
        ByteEdit part = edit;
        part.offset = (writesHere ? from : cutFrom) - start;
        part.place.length = static_cast<int>(std::max<std::int64_t>(cutTo - std::max(from, start), 0));
        if (!writesHere) part.insert.clear();
        inside.push_back(std::move(part));
    }
    return inside;
}

}  // namespace lorvik
