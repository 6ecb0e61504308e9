// The layout of every kind of line of a data file: where each field begins
// and how long it is, and the read limit the record loop takes the line
// with. Columns here are 0-based; the messages and the protocol count them
// from 1.
//
// A line ends with CR (an LF right after it belongs to the line end). A
// line longer than its read limit is cut there, so a missing CR at the end
// of what was read means a line too long.
#pragma once

#include <array>
#include <string_view>

#include "base/Cp1250.h"

namespace lorvik {

// A field of a fixed-form line.
struct Field {
    int column;
    int width;
};

// The header record "UZ:", the first line of a data file.
namespace header {
inline constexpr std::string_view kTag = "UZ:";
inline constexpr int kLength = 44;      // 43 characters and CR; also the read limit
inline constexpr Field kCrcFlag{3, 1};  // A or N
inline constexpr std::string_view kCrcFlags = "AN";
inline constexpr Field kPoolingPrefix{4, 6};
inline constexpr Field kPoolingAccount{10, 10};  // its last digit is 1
inline constexpr Field kFileSeqNo{20, 4};
inline constexpr Field kCreationDate{24, 6};  // RRMMDD
inline constexpr Field kPeriod{30, 4};        // RRMM
inline constexpr Field kCompanyNumber{34, 5};
inline constexpr Field kPaymentTurnoverCode{39, 2};
inline constexpr Field kCollectionTurnoverCode{41, 2};
// The digit the pooling account ends with.
inline constexpr char kPoolingAccountLastDigit = '1';
// A pooling account whose payments carry turnover code 63 and whose
// collections carry none.
inline constexpr std::string_view kAccountWithCode63 = "0204067311";
inline constexpr int kCode63AccountPaymentCode = 63;
inline constexpr int kCode63AccountCollectionCode = 0;
// Payments of turnover code 65 admit no collection turnover code but 0.
inline constexpr int kCode65 = 65;
inline constexpr int kCode65CollectionCode = 0;
}  // namespace header

// The company-name line "NP:": the tag and a name of 1 to 20 characters.
namespace companyName {
inline constexpr std::string_view kTag = "NP:";
inline constexpr int kReadLimit = 24;  // 23 characters and CR
inline constexpr int kName = 3;
}  // namespace companyName

// The transaction record "BZ:", one payment (type 11) or collection (32).
namespace record {
inline constexpr int kRecordLength = 64;  // 63 characters and CR; the read limit of the record loop
inline constexpr int kType = 3;
inline constexpr int kAmount = 5;           // 15 digits, hundredths of a koruna
inline constexpr int kDate = 20;            // RRMMDD
inline constexpr int kBankCode = 26;        // 7 digits, of the client account
inline constexpr int kPrefix = 33;          // 6 digits
inline constexpr int kAccount = 39;         // 10 digits
inline constexpr int kSpecificSymbol = 49;  // 10 digits
inline constexpr int kConstantSymbol = 59;  // 4 digits
}  // namespace record

// The text line "TE:" after every transaction record: 1 to 17 characters
// of text.
inline constexpr std::string_view kTextLineTag = "TE:";
inline constexpr int kTextLineLimit = 21;  // 20 characters and CR

// The symbol lines "VK:", "VS:" and "SS:", each optional, in this order
// after the text line: 1 to 10 digits. A symbol line is read with the
// record's limit and judged on its first 14 bytes: 13 characters and CR.
inline constexpr int kSymbolLineLimit = 14;
inline constexpr int kSymbolCount = 3;  // 0 "VK:", 1 "VS:", 2 "SS:"
// The symbol lines' tags and names, in their order; the messages of their
// rules name the line.
inline constexpr std::array<std::string_view, kSymbolCount> kSymbolTags = {"VK:", "VS:", "SS:"};
inline constexpr std::array<std::string_view, kSymbolCount> kSymbolNames = {
    "Variabilní symbol 1"_w1250, "Variabilní symbol 2"_w1250, "Specifický symbol"_w1250};

// The trailer record "KZ:", the last line, with the control values of the
// file; sums in hundredths of a koruna.
namespace trailer {
inline constexpr std::string_view kTag = "KZ:";
inline constexpr int kLength = 48;          // 47 characters and CR
inline constexpr Field kCreditCount{3, 7};  // payments, type 11
inline constexpr Field kCreditSum{10, 15};
inline constexpr Field kDebitCount{25, 7};  // collections, type 32
inline constexpr Field kDebitSum{32, 15};
// The control values in the order they stand and are judged.
inline constexpr std::array<Field, 4> kControlFields = {kCreditCount, kCreditSum, kDebitCount, kDebitSum};
}  // namespace trailer

}  // namespace lorvik
