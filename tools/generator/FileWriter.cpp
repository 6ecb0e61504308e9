// The lines of FileWriter.h, each group put in place into the buffer; faults
// asked for go into fixed records, the file otherwise unchanged.
#include "tools/generator/FileWriter.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "tools/generator/AccountNumbers.h"
#include "tools/generator/BankTables.h"
#include "tools/generator/Cp852Texts.h"

namespace lorvik::gen {

// Plans the file, then writes header, records and trailer into m_buf, while m_sum gathers what was
// written. ChooseCombo and the trailer read the totals in m_sum, so each record must be added to
// them before the next one is chosen. Byte count and checksum are taken after the flush, when all
// lines are in. The random choices draw on m_rnd in call order, so a draw added or moved changes
// those after it; the faults asked for therefore draw nothing.
GenSummary FileWriter::Run() {
    m_plan = MakePlan(m_o, m_rnd);
    m_amountDigits = 1;
    // Counts the decimal digits of the largest amount, 4 for 2500, as the range of lengths for
    // ChooseAmount.
    for (std::int64_t v = m_plan.maxAmount; v >= 10; v /= 10) ++m_amountDigits;
    m_order = m_plan.combos;
    // Shuffles from the end; slot i - 1 may swap with itself. ChooseCombo walks this order first,
    // so every planned combination gets its turn if there are enough records.
    for (std::size_t i = m_order.size(); i > 1; --i) {
        std::swap(m_order[i - 1], m_order[m_rnd.Below(static_cast<std::uint32_t>(i))]);
    }

    WriteHeader();
    for (std::int64_t i = 0; i < m_o.records; ++i) WriteRecord(i);
    WriteTrailer();
    m_buf.Flush();
    m_sum.bytes = m_buf.Bytes();
    m_sum.checksum = m_buf.Checksum();
    return m_sum;
}

char* FileWriter::EndLine(char* p) {
    ++m_sum.lines;
    return PutLineEnd(p);
}

// Does not count the line, unlike EndLine, because a symbol line may still be dropped after its
// end is written.
char* FileWriter::PutLineEnd(char* p) const {
    *p++ = '\r';
    if (!m_o.crOnly) *p++ = '\n';
    return p;
}

void FileWriter::WriteHeader() {
    char* p = m_buf.Reserve();
    const LocalDate& t = m_o.today;
    p = PutTag(p, "UZ:");
    *p++ = m_rnd.OneIn(2) ? 'A' : 'N';
    p = PutDigits<6>(p, m_plan.poolingPrefix.data());
    p = PutDigits<10>(p, m_plan.pooling.data());
    char* seq = p;
    p = PutNumber<4>(p, m_rnd.Between(1, 9999));
    char* created = p;
    p = PutNumber<2>(p, t.year % 100);
    p = PutNumber<2>(p, t.month);
    p = PutNumber<2>(p, t.day);
    char* period = p;
    p = PutNumber<2>(p, m_plan.periodYear % 100);
    p = PutNumber<2>(p, m_plan.periodMonth);
    p = PutNumber<5>(p, m_rnd.Between(0, 99999));
    p = PutNumber<2>(p, m_plan.paymentCode);
    p = PutNumber<2>(p, m_plan.collectionCode);
    p = EndLine(p);

    m_sum.poolingAccount = DigitsText(m_plan.pooling.data(), 10);
    m_sum.fileSeqNo.assign(seq, 4);
    m_sum.creationDate.assign(created, 6);
    m_sum.period.assign(period, 4);
    m_sum.paymentTurnoverCode = m_plan.paymentCode;
    m_sum.collectionTurnoverCode = m_plan.collectionCode;

    // The company-name line; the name may stand between spaces, which
    // the check trims.
    std::string name = m_rnd.Pick(kCompanyNames);
    m_sum.companyName = name;
    // Two spaces bring 18 characters to 20 at most; the summary keeps the name without them.
    if (name.size() <= 18 && m_rnd.OneIn(4)) name = " " + name + " ";
    p = PutTag(p, "NP:");
    p = PutText(p, name);
    p = EndLine(p);
    m_buf.Commit(p);
}

Combo FileWriter::ChooseCombo(std::int64_t i) {
    if (i < static_cast<std::int64_t>(m_order.size())) return m_order[static_cast<std::size_t>(i)];
    Combo c = m_rnd.Pick(m_plan.combos);
    // Neither type may exceed the seven digits of the trailer's counts.
    const RecapTotals& all = m_sum.totAll;
    if (c.type == kTypePayment && all.nCount11 >= kMaxCountPerType) c = m_rnd.Pick(m_plan.collections);
    if (c.type == kTypeCollection && all.nCount32 >= kMaxCountPerType) c = m_rnd.Pick(m_plan.payments);
    return c;
}

std::int64_t FileWriter::ChooseAmount() {
    // Magnitudes are spread evenly: as many amounts of one digit as of ten.
    const int digits = 1 + static_cast<int>(m_rnd.Below(static_cast<std::uint32_t>(m_amountDigits)));
    std::int64_t lo = 1;
    for (int k = 1; k < digits; ++k) lo *= 10;
    // With a maximum of 2500, four digits give 1000 to 2500 rather than 9999. A maximum of 0
    // leaves hi below lo, and the inner min then yields 0.
    const std::int64_t hi = std::min(lo * 10 - 1, m_plan.maxAmount);
    return m_rnd.Between(std::min(lo, hi), hi);
}

void FileWriter::ChooseSpecificSymbol(int agenda, int* d) {
    const bool checked = agenda == 1 || agenda == 2 || agenda == 10;
    if (checked && !(m_plan.exempt && m_rnd.OneIn(2))) {
        MakeCheckedSymbol(m_rnd, agenda == 2, d);
        return;
    }
    // Free symbols; for a lemvo account the three leading zeros remain
    // even under the exemption.
    m_rnd.Digits(d, 10);
    const int lead = static_cast<int>(m_rnd.Below(11));
    for (int i = 0; i < lead; ++i) d[i] = 0;
    if (agenda == 2) d[0] = d[1] = d[2] = 0;
}

void FileWriter::WriteRecord(std::int64_t index) {
    const Combo c = ChooseCombo(index);
    const bool home = c.agendaNumber != kOtherBank;

    const std::int64_t amount = ChooseAmount();
    const int day = 1 + static_cast<int>(m_rnd.Below(static_cast<std::uint32_t>(m_plan.periodDays)));

    int prefix[6];
    int account[10];
    if (c.agendaNumber == 11) {
        for (int i = 0; i < 6; ++i) prefix[i] = kSymbolsPrefix[i] - '0';
    } else if (home && c.agendaNumber <= 4) {
        std::fill(prefix, prefix + 6, 0);  // deposit and lemvo accounts have none
    } else {
        MakePrefix(m_rnd, prefix);
    }
    if (home) {
        MakeHomeAccount(m_rnd, c.agendaNumber, account);
    } else {
        MakeAnyAccount(m_rnd, account);
    }
    int symbol[10];
    // Agenda 0 stands for another bank's client here and leads to a free symbol.
    ChooseSpecificSymbol(home ? c.agendaNumber : 0, symbol);
    int constant = 0;
    do {
        constant = static_cast<int>(m_rnd.Below(10000));
    } while (IsForbiddenConstantSymbol(constant, home));
    const std::int64_t bankCode = home ? 450 : OtherBankCode();

    // Faults go into fixed records, the file otherwise unchanged.
    const std::int64_t last = m_o.records - 1;
    const bool badAmount = (m_o.faults & kFaultAmountDigit) && index == 0;
    // The min keeps the fault inside a short file: with one record, the record faults all fall on
    // record 0.
    const bool badAccount = (m_o.faults & kFaultAccountMod11) && index == std::min<std::int64_t>(1, last);
    const bool badConstant = (m_o.faults & kFaultConstantSymbol) && index == std::min<std::int64_t>(2, last);
    const bool badText = (m_o.faults & kFaultTextByte) && index == std::min<std::int64_t>(3, last);

    char* p = m_buf.Reserve();
    p = PutTag(p, "BZ:");
    p = PutNumber<2>(p, c.type);
    char* amountField = p;
    p = PutNumber<15>(p, amount);
    if (badAmount) amountField[7] = 'O';
    p = PutNumber<2>(p, m_plan.periodYear % 100);
    p = PutNumber<2>(p, m_plan.periodMonth);
    char* dateField = p;
    p = PutNumber<2>(p, day);
    p = PutNumber<7>(p, bankCode);
    p = PutDigits<6>(p, prefix);
    char* accountField = p;
    p = PutDigits<10>(p, account);
    if (badAccount) {
        char& check = accountField[kAccountCheckIndex];
        // One more on the check digit, 9 turning to 0, shifts the weighted sum by 8 or by -72,
        // neither a multiple of 11, so the modulo-11 test is bound to fail.
        check = static_cast<char>('0' + (check - '0' + 1) % 10);
    }
    p = PutDigits<10>(p, symbol);
    p = PutNumber<4>(p, badConstant ? 1178 : constant);
    p = EndLine(p);

    // The text line: one or two words, at most 17 characters.
    p = PutTag(p, "TE:");
    char* text = p;
    std::string_view word = m_rnd.Pick(kTextWords);
    p = PutText(p, word);
    // 12 characters, a space and four digits make the 17 allowed.
    if (word.size() <= 12 && m_rnd.OneIn(2)) {
        *p++ = ' ';
        p = PutNumber<4>(p, m_rnd.Below(10000));
    }
    if (badText) text[0] = '\t';
    p = EndLine(p);

    if (m_o.symbolLines) {
        // Each symbol line is written in full and then kept or not, so
        // that the coin toss costs no jump.
        for (const char* tag : {"VK:", "VS:", "SS:"}) {
            // One draw gives both choices: 13 is odd, so the line is kept, and 13 >> 1 is 6, so it
            // has 7 digits.
            const std::uint32_t toss = m_rnd.Below(20);
            const bool present = toss & 1;
            const int len = 1 + static_cast<int>(toss >> 1);  // 1 to 10 digits
            int digits[10];
            m_rnd.Digits(digits, 10);
            std::memcpy(p, tag, 3);
            // All ten digits are written and the pointer steps back, so that the line end
            // overwrites the surplus. If the line is dropped, p stays put and whatever comes next
            // starts over it.
            char* q = PutDigits<10>(p + 3, digits) - (10 - len);
            q = PutLineEnd(q);
            p = present ? q : p;
            m_sum.lines += present;
        }
    }
    m_buf.Commit(p);

    // The totals take the amount as drawn, even where a fault has spoilt its field.
    AddTo(m_sum.totAll, c.type, amount);
    AddTo(m_sum.rows[static_cast<std::size_t>(RowOfAgenda(c.agendaNumber))], c.type, amount);
    // The agenda is an index here, and kOtherBank is -1, so other banks' records must be left out.
    if (home) ++m_sum.agendaRecords[static_cast<std::size_t>(c.agendaNumber)];
    if (index == last) {
        // Year and month stand in the four bytes before the day, so this copies all six digits of
        // the date.
        m_sum.lastTransactionDate.assign(dateField - 4, 6);
    }
}

std::int64_t FileWriter::OtherBankCode() {
    for (;;) {
        // Mostly the four-digit codes of the clearing, now and then a
        // code that uses all seven digits.
        const std::int64_t code = m_rnd.OneIn(8) ? m_rnd.Between(0, 9'999'999) : m_rnd.Between(1, 9999);
        if (code != 450) return code;
    }
}

void FileWriter::AddTo(RecapTotals& t, int type, std::int64_t amount) {
    // Any type but payment counts as a collection.
    if (type == kTypePayment) {
        ++t.nCount11;
        t.llSum11 += amount;
    } else {
        ++t.nCount32;
        t.llSum32 += amount;
    }
}

void FileWriter::WriteTrailer() {
    const RecapTotals& all = m_sum.totAll;
    std::int64_t sum11 = all.llSum11;
    std::int64_t sum32 = all.llSum32;
    if (m_o.faults & kFaultTrailerSum) {
        // The sums changed are copies, so m_sum keeps the true ones. Payments are spoilt if there
        // are any, otherwise collections; 5000 becomes 5100, but where adding would pass
        // kMaxTrailerSum, 100 is taken off instead.
        std::int64_t& spoilt = all.nCount11 > 0 ? sum11 : sum32;
        spoilt += spoilt + 100 <= kMaxTrailerSum ? 100 : -100;
    }
    char* p = m_buf.Reserve();
    p = PutTag(p, "KZ:");
    p = PutNumber<7>(p, all.nCount11);
    p = PutNumber<15>(p, sum11);
    p = PutNumber<7>(p, all.nCount32);
    p = PutNumber<15>(p, sum32);
    p = EndLine(p);
    m_buf.Commit(p);
}

}  // namespace lorvik::gen
