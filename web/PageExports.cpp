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
std::string g_lines;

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
    g_outcome = lorvik::web::RunPageCheck(request);
    return 0;
}

EMSCRIPTEN_KEEPALIVE const char* lorvik_outcome_json() { return g_outcome.json.c_str(); }
EMSCRIPTEN_KEEPALIVE const char* lorvik_protocol_data() { return g_outcome.protocol.data(); }
EMSCRIPTEN_KEEPALIVE int lorvik_protocol_size() { return static_cast<int>(g_outcome.protocol.size()); }

// Lines from to to of the data of the last check, as JSON (LinesJson).
EMSCRIPTEN_KEEPALIVE const char* lorvik_lines_json(double from, double to) {
    g_lines = lorvik::web::LinesJson(g_outcome.volumes, static_cast<std::int64_t>(from), static_cast<std::int64_t>(to));
    return g_lines.c_str();
}

}  // extern "C"
