// Reaches into a checker for tests: puts a line or a byte buffer in place,
// sets the header values the record rules read, and reads back what the run
// left behind.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/DataChecker.h"

namespace lorvik {

class DataCheckerTestAccess {
public:
    // The current line and its number, as if ReadLine had just taken it.
    static void SetLine(CDataChecker& checker, std::string line, std::int64_t lineNumber) {
        checker.m_reader.SetLine(line, lineNumber);
    }
    // Bytes for ReadLine to take, from the start.
    static void SetData(CDataChecker& checker, std::string bytes) {
        checker.AttachSource(std::make_unique<MemorySource>(std::move(bytes)));
    }
    // A source of its own (bytes handed out in pieces, say), from the start.
    static void SetSource(CDataChecker& checker, std::unique_ptr<DataSource> source) {
        checker.AttachSource(std::move(source));
    }
    // The services the rules speak through (set by a run, needed by the
    // header's notices when a rule is called alone).
    static void SetServices(CDataChecker& checker, UiServices& ui) { checker.m_ui = &ui; }
    // Shown the context of every explanation the checker builds.
    static void WatchContexts(CDataChecker& checker, std::function<void(const ExplainContext&)> watch) {
        checker.m_contextWatch = std::move(watch);
    }

    static std::string Line(const CDataChecker& checker) { return std::string(checker.m_reader.Line()); }
    static std::int64_t LineNumber(const CDataChecker& checker) { return checker.m_reader.LineNumber(); }
    static std::int64_t ReadPos(const CDataChecker& checker) { return checker.m_reader.ReadPos(); }

    // Header values.
    static HeaderValues& Header(CDataChecker& checker) { return checker.m_header; }
    static void SetPeriod(CDataChecker& checker, std::string period) { checker.m_header.period = std::move(period); }
    static void SetTurnoverCodes(CDataChecker& checker, int payment, int collection) {
        checker.m_header.paymentTurnoverCode = payment;
        checker.m_header.collectionTurnoverCode = collection;
    }
    static void SetSymbolExemption(CDataChecker& checker, bool set) { checker.m_header.symbolExemption = set; }
    static const std::string& PoolingAccount(const CDataChecker& c) { return c.m_header.poolingAccount; }
    static const std::string& FileSeqNo(const CDataChecker& c) { return c.m_header.fileSeqNo; }
    static const std::string& CreationDate(const CDataChecker& c) { return c.m_header.creationDate; }
    static const std::string& Period(const CDataChecker& c) { return c.m_header.period; }
    static const std::string& CompanyName(const CDataChecker& c) { return c.m_header.companyName; }
    static const std::string& LastTransactionDate(const CDataChecker& c) { return c.m_totals.lastTransactionDate; }
    static int PaymentTurnoverCode(const CDataChecker& c) { return c.m_header.paymentTurnoverCode; }
    static int CollectionTurnoverCode(const CDataChecker& c) { return c.m_header.collectionTurnoverCode; }
    static bool SymbolExemption(const CDataChecker& c) { return c.m_header.symbolExemption; }

    static const FileTotals& Totals(const CDataChecker& c) { return c.m_totals; }

    // Totals.
    static void SetAllTotals(CDataChecker& checker, const RecapTotals& totals) { checker.m_totals.totAll = totals; }
    static void SetTotalsValid(CDataChecker& checker, bool valid) { checker.m_totals.valid = valid; }
    static const RecapTotals& Row(CDataChecker& checker, RecapRow row) { return checker.m_totals.Row(row); }

    // The one-pass judgement alone, on the current line: true when it takes
    // the record as sound.
    static bool TakeSoundTransaction(CDataChecker& checker) { return checker.TakeSoundTransaction(); }
};

}  // namespace lorvik
