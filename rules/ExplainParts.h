// The parts every explanation is built of, shared by the explanations of
// each kind of line (rules/Explain*.cpp).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "rules/Explanation.h"
#include "rules/RecordLayout.h"

namespace lorvik::rules::explain {

// The bytes of the line from the 0-based column, at most count of them (a
// cut line may hold fewer).
inline std::string_view BytesAt(std::string_view line, int column, int count) {
    if (column < 0 || static_cast<std::size_t>(column) >= line.size() || count <= 0) return {};
    return line.substr(static_cast<std::size_t>(column), static_cast<std::size_t>(count));
}

// A numeric field's value without leading zeros ("0" for zeros alone), or
// empty when the bytes are not all digits.
inline std::string NumberOf(std::string_view digits) {
    if (digits.empty()) return {};
    for (char c : digits) {
        if (c < '0' || c > '9') return {};
    }
    const std::size_t first = digits.find_first_not_of('0');
    return first == std::string_view::npos ? std::string("0") : std::string(digits.substr(first));
}

// What stands at the 0-based column: its bytes, and its number when numeric
// is set and the bytes are all digits.
inline FoundValue FoundAt(std::string_view line, int column, int count, bool numeric) {
    FoundValue found;
    found.bytes = std::string(BytesAt(line, column, count));
    if (numeric) found.number = NumberOf(found.bytes);
    return found;
}

// The explanation's start: its kind, the place of the fault as the protocol
// prints it, and what stands there.
inline Explanation Begin(ExplainKind kind, std::string_view line, int column, int count, const ExplainContext& context,
                         bool numeric = false) {
    Explanation explanation;
    explanation.kind = kind;
    explanation.at = LinePlace{context.lineNumber, column + 1, count};
    explanation.found = FoundAt(line, column, count, numeric);
    return explanation;
}

inline Basis FormatTable(std::string_view table) {
    Basis basis;
    basis.kind = BasisKind::FormatTable;
    basis.table = std::string(table);
    return basis;
}

// A field of the header record (line 1) as the basis, with its bytes as read.
inline Basis HeaderField(const ExplainContext& context, std::string_view key, Field field,
                         BasisKind kind = BasisKind::HeaderField) {
    Basis basis;
    basis.kind = kind;
    basis.field = std::string(key);
    basis.place = LinePlace{1, field.column + 1, field.width};
    basis.text = std::string(BytesAt(context.headerLine, field.column, field.width));
    return basis;
}

// A check digit's fault: the arithmetic over the field's digits (the
// weights, the weighted sum, its remainder and the remainder it must have)
// from the weights of the table named, and never a corrected digit, as
// which one is wrong cannot be told. A field cut short gives no arithmetic.
template <std::size_t N>
Explanation CheckDigitFault(std::string_view line, Field field, const std::array<int, N>& weights, int modulus,
                            std::string_view table, const ExplainContext& context) {
    Explanation explanation = Begin(ExplainKind::Check, line, field.column, field.width, context, true);
    explanation.basis.push_back(FormatTable(table));
    explanation.hint = ExplainHint::CheckDigitUnknown;
    const std::string_view digits = BytesAt(line, field.column, field.width);
    if (digits.size() != N) return explanation;
    CheckArithmetic check;
    check.digits = std::string(digits);
    check.weights.assign(weights.begin(), weights.end());
    for (std::size_t i = 0; i < N; ++i) check.weightedSum += static_cast<std::int64_t>(digits[i] - '0') * weights[i];
    check.modulus = modulus;
    check.remainder = static_cast<int>(check.weightedSum % modulus);
    check.requiredRemainder = 0;
    explanation.allowed.check = std::move(check);
    return explanation;
}

}  // namespace lorvik::rules::explain
