// A stable code for every kind of fault the check reports, with the record
// kind and the field it concerns. The classic protocol shows only the
// message; front ends that want structured faults use the code.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace lorvik {

// clang-format off
enum class Rule : std::uint8_t {
    // header record "UZ:"
    U1, U2, U3, U4, U5, U6, U7, U8, U9, U10, U11, U12, U13, U14, U15, U16, U17, U18, U19, U20,
    // company-name line "NP:"
    P1, P2, P3, P4, P5,
    // transaction record "BZ:"
    B1, B2, B3, B4, B5, B6, B7, B8, B9, B10, B11, B12, B13, B14, B15, B16, B17, B18, B19, B20,
    B21, B22, B23, B24, B25, B26,
    // text line "TE:"
    T1, T2, T3, T4,
    // symbol lines "VK:", "VS:", "SS:"
    S1, S2, S3, S4,
    // trailer record "KZ:": form, then a non-digit in each control field,
    // then a control value that differs from the file's own total
    K1, K2, K3, KN1, KN2, KN3, KN4, KM1, KM2, KM3, KM4,
    // the record sequence itself
    R1,  // a line out of place where a transaction record is due
    R2,  // no transaction record at all
    R3,  // data after the trailer record
};

struct RuleInfo {
    std::string_view code;
    std::string_view record;  // tag of the line kind, or "" for the sequence
    std::string_view field;
};

inline constexpr std::array<RuleInfo, 73> kRuleInfo = {{
    {"U1", "UZ", "line"}, {"U2", "UZ", "tag"}, {"U3", "UZ", "crc_flag"},
    {"U4", "UZ", "pooling_prefix"}, {"U5", "UZ", "pooling_prefix"},
    {"U6", "UZ", "pooling_account"}, {"U7", "UZ", "pooling_account"},
    {"U8", "UZ", "pooling_account"}, {"U9", "UZ", "file_seq_no"},
    {"U10", "UZ", "creation_date"}, {"U11", "UZ", "period"}, {"U12", "UZ", "period"},
    {"U13", "UZ", "company_number"}, {"U14", "UZ", "payment_turnover_code"},
    {"U15", "UZ", "payment_turnover_code"}, {"U16", "UZ", "payment_turnover_code"},
    {"U17", "UZ", "collection_turnover_code"}, {"U18", "UZ", "collection_turnover_code"},
    {"U19", "UZ", "collection_turnover_code"}, {"U20", "UZ", "turnover_codes"},
    {"P1", "NP", "line"}, {"P2", "NP", "line"}, {"P3", "NP", "tag"}, {"P4", "NP", "name"},
    {"P5", "NP", "name"},
    {"B1", "BZ", "line"}, {"B2", "BZ", "tag"}, {"B3", "BZ", "type"}, {"B4", "BZ", "type"},
    {"B5", "BZ", "amount"}, {"B6", "BZ", "date"}, {"B7", "BZ", "date"},
    {"B8", "BZ", "bank_code"}, {"B9", "BZ", "prefix"}, {"B10", "BZ", "prefix"},
    {"B11", "BZ", "account"}, {"B12", "BZ", "account"}, {"B13", "BZ", "account"},
    {"B14", "BZ", "specific_symbol"}, {"B15", "BZ", "constant_symbol"},
    {"B16", "BZ", "constant_symbol"}, {"B17", "BZ", "account"}, {"B18", "BZ", "type"},
    {"B19", "BZ", "specific_symbol"}, {"B20", "BZ", "specific_symbol"},
    {"B21", "BZ", "account"}, {"B22", "BZ", "account"}, {"B23", "BZ", "account"},
    {"B24", "BZ", "account"}, {"B25", "BZ", "specific_symbol"}, {"B26", "BZ", "prefix"},
    {"T1", "TE", "line"}, {"T2", "TE", "tag"}, {"T3", "TE", "line"}, {"T4", "TE", "text"},
    {"S1", "SYM", "line"}, {"S2", "SYM", "tag"}, {"S3", "SYM", "line"}, {"S4", "SYM", "symbol"},
    {"K1", "KZ", "line"}, {"K2", "KZ", "line"}, {"K3", "KZ", "tag"},
    {"KN1", "KZ", "credit_count"}, {"KN2", "KZ", "credit_sum"},
    {"KN3", "KZ", "debit_count"}, {"KN4", "KZ", "debit_sum"},
    {"KM1", "KZ", "credit_count"}, {"KM2", "KZ", "credit_sum"},
    {"KM3", "KZ", "debit_count"}, {"KM4", "KZ", "debit_sum"},
    {"R1", "", "line"}, {"R2", "", "line"}, {"R3", "", "line"},
}};
// clang-format on

constexpr const RuleInfo& InfoOf(Rule rule) { return kRuleInfo[static_cast<std::size_t>(rule)]; }

static_assert(static_cast<std::size_t>(Rule::R3) + 1 == kRuleInfo.size());
static_assert(kRuleInfo[static_cast<std::size_t>(Rule::B26)].code == "B26");
static_assert(kRuleInfo[static_cast<std::size_t>(Rule::KM4)].code == "KM4");

}  // namespace lorvik
