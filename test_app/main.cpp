// The platform's program entry: installs the Qt widget set, hands over to WinMain, then lets the
// application destroy its forms while the widget set still lives.
#include <iostream>
#include <string>

#include <vcl/Forms.h>
#include <vcl/qt/QtWidgetSet.h>

#include "TonwerkDlgTest.h"

namespace {

constexpr int SW_SHOWDEFAULT = 10;

// The arguments after the program's name, as one line, the way a windowed program receives them.
std::string CommandLine(int argc, char** argv)
{
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            line += ' ';
        line += argv[i];
    }
    return line;
}

}  // namespace

int main(int argc, char** argv)
{
    const auto widgetSet = InstallQtWidgetSet(argc, argv);
    if (widgetSet == nullptr) {
        // The program is its windows: without them it would run with nothing to see or close.
        std::cerr << "TonwerkDlgTest: " << QtNoDisplayReason() << '\n';
        return 1;
    }
    std::string commandLine = CommandLine(argc, argv);
    const int result = WinMain(nullptr, nullptr, commandLine.data(), SW_SHOWDEFAULT);
    DoneApplication();
    return result;
}
