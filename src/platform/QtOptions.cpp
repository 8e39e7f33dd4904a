#include "QtOptions.h"

#include <span>
#include <string_view>

const char* const TQtOptions::Help = R"(
Qt's options:
  -style STYLE, -style=STYLE  the widgets' style (Fusion, Windows)
  -stylesheet FILE, -stylesheet=FILE
                              a Qt style sheet for the window
  -reverse                    lay the window out from right to left
  -platform NAME              the window system's plugin (xcb, wayland,
                              offscreen), as QT_QPA_PLATFORM sets it
  -platformpluginpath PATH    a folder of more platform plugins
  -platformtheme NAME         the platform theme (the desktop's look)
  -plugin NAME                load a generic plugin (evdevmouse, tuiotouch ...)
  -qwindowgeometry GEOMETRY   the window's size and place, WxH+X+Y
  -qwindowtitle TITLE         the first window's title
  -qwindowicon FILE           the window's icon
  -session ID                 the desktop session manager's session to restore
  -display DISPLAY            the X11 display (X11 only)
  -geometry GEOMETRY, -title TITLE, -icon FILE
                              the same as -qwindowgeometry, -qwindowtitle and
                              -qwindowicon (X11 only)
  -name NAME                  the window's X11 resource name (X11 only)
  -visual ID                  the X11 visual to draw with (X11 only)
  -nograb, -dograb            never grab, or grab, the mouse and the keyboard
                              (X11 only)
  -qmljsdebugger PARAMETERS, -qmljsdebugger=PARAMETERS
                              Qt's QML debugger (the window has no QML)
  -widgetcount                print how many widgets were left at exit
  -testability                load Qt's testability library
  -qdevel, -qdebug            ignored, as Qt ignores them

Qt's options are passed on to Qt, which takes them wherever they stand, after
"--" too; each may also be given with two dashes.
)";

namespace {

enum class TValue {
    None,           // a flag
    Next,           // the next argument; last of all, the option is taken alone
    NextIfAny,      // the next argument; last of all, the option is left
    NextOrAttached, // as NextIfAny, or attached: -name=VALUE
};

struct TQtOption {
    std::string_view Name; // with its one dash
    TValue Value;
};

// In the order Qt's passes take them.
constexpr TQtOption PlatformPass[] = {
    {"-platformpluginpath", TValue::Next},
    {"-platform", TValue::Next},
    {"-platformtheme", TValue::Next},
    {"-qwindowgeometry", TValue::Next},
    {"-qwindowtitle", TValue::Next},
    {"-qwindowicon", TValue::Next},
    {"-geometry", TValue::Next},
    {"-title", TValue::Next},
    {"-icon", TValue::Next},
};
constexpr TQtOption X11Pass[] = {
    {"-display", TValue::NextIfAny}, {"-name", TValue::NextIfAny}, {"-visual", TValue::NextIfAny},
    {"-nograb", TValue::None},       {"-dograb", TValue::None},
};
constexpr TQtOption DebuggerPass[] = {
    {"-qmljsdebugger", TValue::NextOrAttached},
};
constexpr TQtOption GuiPass[] = {
    {"-plugin", TValue::Next},          {"-reverse", TValue::None},
    {"-session", TValue::NextIfAny},    {"-testability", TValue::None},
    {"-style", TValue::NextOrAttached},
};
constexpr TQtOption WidgetsPass[] = {
    {"-qdevel", TValue::None},
    {"-qdebug", TValue::None},
    {"-stylesheet", TValue::NextOrAttached},
    {"-widgetcount", TValue::None},
};

// One pass: what it knows is taken out of Arguments, from the second on.
void Take(std::vector<std::string>& Arguments, std::span<const TQtOption> Pass) {
    std::vector<std::string> left;
    for (std::size_t index = 0; index < Arguments.size(); ++index) {
        std::string_view argument = Arguments[index];
        if (index == 0 || !argument.starts_with('-')) {
            left.push_back(Arguments[index]);
            continue;
        }
        if (argument.starts_with("--")) {
            argument.remove_prefix(1);
        }
        const bool last = index + 1 == Arguments.size();
        bool taken = false;
        for (const TQtOption& option : Pass) {
            if (argument == option.Name) {
                const bool wantsOne =
                    option.Value == TValue::NextIfAny || option.Value == TValue::NextOrAttached;
                taken = !(wantsOne && last);
                if (taken && option.Value != TValue::None && !last) {
                    ++index; // its value
                }
            } else if (option.Value == TValue::NextOrAttached &&
                       argument.starts_with(option.Name) &&
                       argument.substr(option.Name.size()).starts_with('=')) {
                taken = true;
            }
            if (taken) {
                break;
            }
        }
        if (!taken) {
            left.push_back(Arguments[index]);
        }
    }
    Arguments = std::move(left);
}

} // namespace

std::vector<std::string> TQtOptions::Without(std::vector<std::string> Arguments) {
    Take(Arguments, PlatformPass);
    Take(Arguments, X11Pass);
    Take(Arguments, DebuggerPass);
    Take(Arguments, GuiPass);
    Take(Arguments, WidgetsPass);
    return Arguments;
}
