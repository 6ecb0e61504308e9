// Reaches into a checker for tests: puts a line or a byte buffer in place,
// sets the header values the record rules read, and reads back what the run
// left behind.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/DataChecker.h"

namespace lorvik {

class CDataCheckerTestAccess {
public:
    // The current line and its number, as if ReadLine had just taken it.
    static void SetLine(CDataChecker& checker, std::string line, std::int64_t nLine) {
        checker.m_strLine = line;
        checker.m_nLine = nLine;
    }
    // Bytes for ReadLine to take, from the start.
    static void SetData(CDataChecker& checker, std::string bytes) {
        const auto nSize = static_cast<std::int64_t>(bytes.size());
        checker.AttachSource(std::make_unique<CMemorySource>(std::move(bytes)), nSize);
    }
    // A source of its own (bytes handed out in pieces, say), from the start.
    static void SetSource(CDataChecker& checker, std::unique_ptr<CDataSource> pSource, std::int64_t nSize) {
        checker.AttachSource(std::move(pSource), nSize);
    }
    // Off: the check reads and judges every line alone, without taking runs
    // of sound records in one step.
    static void SetRunsTaken(CDataChecker& checker, bool bTaken) { checker.m_bTakeRuns = bTaken; }
    // RunOnData over a source of its own.
    static int RunOnSource(CDataChecker& checker, std::unique_ptr<CDataSource> pSource, std::int64_t nSize,
                           const std::string& strFileName, std::uint16_t wChecksum, CUiServices& ui) {
        return checker.RunOnSource(std::move(pSource), nSize, strFileName, wChecksum, ui);
    }
    // The services the rules speak through (set by a run, needed by the
    // header's notices when a rule is called alone).
    static void SetServices(CDataChecker& checker, CUiServices& ui) { checker.m_pUi = &ui; }

    static std::string Line(const CDataChecker& checker) { return std::string(checker.m_strLine); }
    static std::int64_t LineNumber(const CDataChecker& checker) { return checker.m_nLine; }
    static std::int64_t ReadPos(const CDataChecker& checker) { return checker.m_nReadPos; }

    // Header values.
    static void SetPeriod(CDataChecker& checker, std::string period) { checker.m_strPeriod = std::move(period); }
    static void SetTurnoverCodes(CDataChecker& checker, int nPayment, int nCollection) {
        checker.m_nPaymentTurnoverCode = nPayment;
        checker.m_nCollectionTurnoverCode = nCollection;
    }
    static void SetSymbolExemption(CDataChecker& checker, bool bSet) { checker.m_bSymbolExemption = bSet; }
    static const std::string& PoolingAccount(const CDataChecker& c) { return c.m_strPoolingAccount; }
    static const std::string& FileSeqNo(const CDataChecker& c) { return c.m_strFileSeqNo; }
    static const std::string& CreationDate(const CDataChecker& c) { return c.m_strCreationDate; }
    static const std::string& Period(const CDataChecker& c) { return c.m_strPeriod; }
    static const std::string& CompanyName(const CDataChecker& c) { return c.m_strCompanyName; }
    static const std::string& LastTransactionDate(const CDataChecker& c) { return c.m_strLastTransactionDate; }
    static int PaymentTurnoverCode(const CDataChecker& c) { return c.m_nPaymentTurnoverCode; }
    static int CollectionTurnoverCode(const CDataChecker& c) { return c.m_nCollectionTurnoverCode; }
    static bool SymbolExemption(const CDataChecker& c) { return c.m_bSymbolExemption; }

    // Totals.
    static void SetAllTotals(CDataChecker& checker, const RecapTotals& totals) { checker.m_totAll = totals; }
    static void SetTotalsValid(CDataChecker& checker, bool bValid) { checker.m_bTotalsValid = bValid; }
    static const RecapTotals& Row(CDataChecker& checker, RecapRow row) { return checker.RowTotals(row); }

    // The transaction rules one by one, without the one-pass judgement of a
    // sound record.
    static void CheckTransactionRuleByRule(CDataChecker& checker) { checker.CheckTransactionRuleByRule(); }
    // The one-pass judgement alone, on the current line: true when it takes
    // the record as sound.
    static bool TakeSoundTransaction(CDataChecker& checker) { return checker.TakeSoundTransaction(checker.m_strLine.data()); }
};

}  // namespace lorvik
