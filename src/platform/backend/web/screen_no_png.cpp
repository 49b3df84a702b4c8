// PNG output in a build without libpng (the web page and its script player):
// each writer fails with a clear line instead, so a screenshot step reports
// an output error.
#include <string>
#include <vector>

#include "platform/machine/screen.h"

namespace machine::screen {

namespace {

bool NoPng(const std::string& path, std::string& error) {
    error = "cannot write " + path + ": this build writes no PNG files";
    return false;
}

}  // namespace

bool WritePng(const std::string& path, const std::vector<uint8_t>&, int, int, std::string& error) {
    return NoPng(path, error);
}

bool WritePngRgba(const std::string& path, const std::vector<uint8_t>&, int, int, std::string& error) {
    return NoPng(path, error);
}

bool WritePngIndexed(const std::string& path, const std::vector<uint8_t>&, int, int, const std::vector<uint8_t>&,
                     std::string& error) {
    return NoPng(path, error);
}

}  // namespace machine::screen
