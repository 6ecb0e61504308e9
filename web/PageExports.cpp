// What the page's worker calls: plain C functions over the WebAssembly
// memory (no generated bindings, so that the page runs under a
// Content-Security-Policy without 'unsafe-eval'). A check's outcome is kept
// here until the next check; the texts returned stay valid until the next
// call of the same function.
#include <emscripten/emscripten.h>

#include <string>
#include <vector>

#include "web/LinesAround.h"
#include "web/PageCheck.h"

namespace {

lorvik::web::PageCheckOutcome g_outcome;
lorvik::web::PageCheckRequest g_request;
std::string g_lines;
// The check of the last corrected copy, kept apart from the check it
// corrects, whose lines the page may still ask for.
lorvik::web::PageCheckOutcome g_copy;

}  // namespace

extern "C" {

// Checks the data file at firstVolume (UTF-8) against the given day.
// Returns 0; the outcome (lorvik_outcome_json, lorvik_protocol_data) holds
// the result lorvik INPUT OUTPUT would end with, and the rest.
EMSCRIPTEN_KEEPALIVE int lorvik_check(const char* firstVolume, int year, int month, int day, int checkAsItStands,
                                      int maxFaults) {
    lorvik::web::PageCheckRequest request;
    request.firstVolume = firstVolume;
    request.today = {year, month, day};
    request.checkAsItStands = checkAsItStands != 0;
    request.maxFaults = maxFaults;
    g_request = request;
    g_outcome = lorvik::web::RunPageCheck(request);
    return 0;
}

// Writes the data of the last check with its fixes applied (the safe ones,
// and those to confirm too when withConfirmed is set) into the folder copy
// (UTF-8), each volume under its own name, and checks the copy as the data
// was checked (lorvik_copy_json, lorvik_copy_protocol_*). Returns 0, or 1
// when no copy could be written; the checked data is never written to.
EMSCRIPTEN_KEEPALIVE int lorvik_copy(const char* copy, int withConfirmed) {
    try {
        lorvik::web::PageCheckRequest request = g_request;
        request.firstVolume = lorvik::web::WriteCorrectedCopy(g_outcome, withConfirmed != 0, copy);
        g_copy = lorvik::web::RunPageCheck(request);
        return 0;
    } catch (...) {
        g_copy = {};
        return 1;
    }
}

EMSCRIPTEN_KEEPALIVE const char* lorvik_copy_json() { return g_copy.json.c_str(); }
EMSCRIPTEN_KEEPALIVE const char* lorvik_copy_protocol_data() { return g_copy.protocol.data(); }
EMSCRIPTEN_KEEPALIVE int lorvik_copy_protocol_size() { return static_cast<int>(g_copy.protocol.size()); }

EMSCRIPTEN_KEEPALIVE const char* lorvik_outcome_json() { return g_outcome.json.c_str(); }
EMSCRIPTEN_KEEPALIVE const char* lorvik_protocol_data() { return g_outcome.protocol.data(); }
EMSCRIPTEN_KEEPALIVE int lorvik_protocol_size() { return static_cast<int>(g_outcome.protocol.size()); }

// Lines from to to of the data of the last check, as JSON (LinesJson).
EMSCRIPTEN_KEEPALIVE const char* lorvik_lines_json(double from, double to) {
    g_lines = lorvik::web::LinesJson(g_outcome.volumes, static_cast<std::int64_t>(from), static_cast<std::int64_t>(to));
    return g_lines.c_str();
}

}  // extern "C"
