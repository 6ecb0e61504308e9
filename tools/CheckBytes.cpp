// Prints the protocol of a data file checked as it stands (one volume, no
// questions), converted to UTF-8: a quick look at what the engine says.
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "engine/DataChecker.h"
#include "base/TextCodec.h"

namespace {

class CQuietServices : public lorvik::CNoDialogServices {
public:
    lorvik::MsgAnswer MessageBox(std::string_view text, lorvik::MsgButtons, lorvik::MsgIcon) override {
        std::cerr << lorvik::Cp1250ToUtf8(text) << '\n';
        return lorvik::MsgAnswer::Ok;
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: lorvik-check-bytes FILE\n";
        return 64;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::cerr << "cannot open " << argv[1] << '\n';
        return 2;
    }
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::uint16_t checksum = 0;
    for (unsigned char b : bytes) checksum = static_cast<std::uint16_t>(checksum + b);
    const std::string path(argv[1]);
    const std::string name = path.substr(path.find_last_of('/') + 1);

    CQuietServices ui;
    lorvik::CDataChecker checker;
    checker.RunOnData(bytes, lorvik::Utf8ToCp1250(name), checksum, ui);
    std::cout << lorvik::Cp1250ToUtf8(checker.GetProtocol());
    return 0;
}
