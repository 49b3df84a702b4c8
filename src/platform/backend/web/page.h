// The web back end: the machine shown on the page's canvas, keyboard and
// mouse from the page, the speaker through Web Audio, the current folder kept
// in the browser's storage. The program's polling loop stays as it is: every
// wait of the program hands the browser its turn.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "platform/machine/host.h"

namespace web {

struct PageOptions {
    std::filesystem::path unifont;   // text-mode glyphs
};

// Exit status when the text font cannot be read (error says why).
constexpr int kNoPage = 70;

// Runs program on the machine in the page until it ends; returns its exit
// code. The page's own script (bridge.js) must have mounted the folder.
int RunInPage(const machine::Settings& settings, const std::function<void()>& program, const PageOptions& options,
              std::string& error);

}  // namespace web
