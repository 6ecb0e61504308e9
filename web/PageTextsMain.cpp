// Writes the page's texts into the page when the web build makes it
// (lorvik-page-texts, run by Node with the machine's files):
//
//   lorvik-page-texts TEMPLATE OUTPUT_DIR [MANIFEST_TEMPLATE]
//
// OUTPUT_DIR/index.html is TEMPLATE with its {{key}} filled in, and
// OUTPUT_DIR/page-texts.js holds every text for the page's script (kTexts,
// which its module texts.js reads); the web app manifest, given, is filled
// in as well into OUTPUT_DIR under its name.
#include <cstdio>
#include <exception>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include "web/PageTexts.h"

namespace {

std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteWhole(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out.flush()) throw std::runtime_error("cannot write " + path);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fputs("Usage: lorvik-page-texts TEMPLATE OUTPUT_DIR [MANIFEST_TEMPLATE]\n", stderr);
        return 64;
    }
    try {
        const std::string dir = argv[2];
        WriteWhole(dir + "/index.html", lorvik::web::FillPageTemplate(ReadWhole(argv[1])));
        if (argc == 4) {
            const std::string manifest = argv[3];
            const std::size_t slash = manifest.find_last_of('/');
            WriteWhole(dir + "/" + manifest.substr(slash == std::string::npos ? 0 : slash + 1),
                       lorvik::web::FillManifestTemplate(ReadWhole(manifest)));
        }
        WriteWhole(dir + "/page-texts.js",
                   "// Every text the page's script shows that does not come with a check, by its key\n"
                   "// (read by texts.js); written by the build from the program's tables (web/PageTexts.cpp).\n"
                   "'use strict';\n\nconst kTexts = Object.freeze(" +
                       lorvik::web::PageTextsJson() + ");\n");
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "lorvik-page-texts: %s\n", failure.what());
        return 1;
    }
    return 0;
}
