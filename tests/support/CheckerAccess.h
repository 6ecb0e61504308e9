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
        checker.m_reader.SetLine(line, nLine);
    }
    // Bytes for ReadLine to take, from the start.
    static void SetData(CDataChecker& checker, std::string bytes) {
        checker.AttachSource(std::make_unique<CMemorySource>(std::move(bytes)));
    }
    // A source of its own (bytes handed out in pieces, say), from the start.
    static void SetSource(CDataChecker& checker, std::unique_ptr<CDataSource> pSource) {
        checker.AttachSource(std::move(pSource));
    }
    // The services the rules speak through (set by a run, needed by the
    // header's notices when a rule is called alone).
    static void SetServices(CDataChecker& checker, CUiServices& ui) { checker.m_pUi = &ui; }

    static std::string Line(const CDataChecker& checker) { return std::string(checker.m_reader.Line()); }
    static std::int64_t LineNumber(const CDataChecker& checker) { return checker.m_reader.LineNumber(); }
    static std::int64_t ReadPos(const CDataChecker& checker) { return checker.m_reader.ReadPos(); }

    // Header values.
    static HeaderValues& Header(CDataChecker& checker) { return checker.m_header; }
    static void SetPeriod(CDataChecker& checker, std::string period) { checker.m_header.strPeriod = std::move(period); }
    static void SetTurnoverCodes(CDataChecker& checker, int nPayment, int nCollection) {
        checker.m_header.nPaymentTurnoverCode = nPayment;
        checker.m_header.nCollectionTurnoverCode = nCollection;
    }
    static void SetSymbolExemption(CDataChecker& checker, bool bSet) { checker.m_header.bSymbolExemption = bSet; }
    static const std::string& PoolingAccount(const CDataChecker& c) { return c.m_header.strPoolingAccount; }
    static const std::string& FileSeqNo(const CDataChecker& c) { return c.m_header.strFileSeqNo; }
    static const std::string& CreationDate(const CDataChecker& c) { return c.m_header.strCreationDate; }
    static const std::string& Period(const CDataChecker& c) { return c.m_header.strPeriod; }
    static const std::string& CompanyName(const CDataChecker& c) { return c.m_header.strCompanyName; }
    static const std::string& LastTransactionDate(const CDataChecker& c) { return c.m_totals.strLastTransactionDate; }
    static int PaymentTurnoverCode(const CDataChecker& c) { return c.m_header.nPaymentTurnoverCode; }
    static int CollectionTurnoverCode(const CDataChecker& c) { return c.m_header.nCollectionTurnoverCode; }
    static bool SymbolExemption(const CDataChecker& c) { return c.m_header.bSymbolExemption; }

    static const FileTotals& Totals(const CDataChecker& c) { return c.m_totals; }

    // Totals.
    static void SetAllTotals(CDataChecker& checker, const RecapTotals& totals) { checker.m_totals.totAll = totals; }
    static void SetTotalsValid(CDataChecker& checker, bool bValid) { checker.m_totals.bValid = bValid; }
    static const RecapTotals& Row(CDataChecker& checker, RecapRow row) { return checker.m_totals.Row(row); }

    // The one-pass judgement alone, on the current line: true when it takes
    // the record as sound.
    static bool TakeSoundTransaction(CDataChecker& checker) { return checker.TakeSoundTransaction(); }
};

}  // namespace lorvik
