/*
 * Finds out whether a display server answers before Qt starts, and prepares the runtime folder Qt
 * expects. DisplayProblem follows QT_QPA_PLATFORM when that is set and otherwise probes the
 * servers that DISPLAY and WAYLAND_DISPLAY name; one usable platform is enough for an empty
 * answer, and only when all tried ones fail are their reasons joined. ProvideRuntimeFolder changes
 * the process environment, so it has to run before the QApplication is made. Outside Unix, and on
 * macOS, no problem is ever reported and no folder is made.
 */
#include "QtSession.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QtGlobal>

#include <algorithm>
#include <utility>
#include <vector>

#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cerrno>
#endif

namespace {

#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)

// An unset variable and an empty one both come back as an empty string, so callers treat them
// alike.
std::string Variable(const char* name) { return qEnvironmentVariable(name).toStdString(); }

bool XServerAnswers()
{
    // xcb_connect takes the display from DISPLAY here and returns an object even when it fails, so
    // the error is asked of that object and it is disconnected in either case.
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const bool answers = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return answers;
}

// The compositor's socket: WAYLAND_DISPLAY names it, absolute or in XDG_RUNTIME_DIR.
bool CompositorAnswers(const std::string& display)
{
    std::string path = display;
    // front() needs a non-empty name; WaylandProblem has ruled out the empty one.
    if (path.front() != '/') {
        const std::string runtime = Variable("XDG_RUNTIME_DIR");
        if (runtime.empty())
            return false;
        path = runtime + '/' + display;
    }
    sockaddr_un address{};
    // A path that fills sun_path completely is refused too: copy() writes no terminator, and the
    // zero after the path comes from the initialised struct.
    if (path.size() >= sizeof(address.sun_path))
        return false;
    address.sun_family = AF_UNIX;
    path.copy(address.sun_path, path.size());
    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket < 0)
        return false;
    const bool answers = ::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    ::close(socket);
    return answers;
}

// What keeps one display server from serving; empty when it answers.
std::string XProblem()
{
    const std::string display = Variable("DISPLAY");
    if (display.empty())
        return "DISPLAY is not set";
    return XServerAnswers() ? std::string() : "the X server of DISPLAY=" + display + " does not answer";
}

std::string WaylandProblem()
{
    const std::string display = Variable("WAYLAND_DISPLAY");
    if (display.empty())
        return "WAYLAND_DISPLAY is not set";
    return CompositorAnswers(display) ? std::string()
                                      : "the Wayland compositor of WAYLAND_DISPLAY=" + display + " does not answer";
}

std::string Joined(const std::vector<std::string>& problems)
{
    std::string text;
    for (const std::string& problem : problems)
        text += (text.empty() ? "" : "; ") + problem;
    return text;
}

// QT_QPA_PLATFORM: the platforms Qt tries in turn ("xcb;offscreen"), each with its options
// ("xcb:option=value"). Those of another kind (offscreen, vnc, eglfs) are Qt's own affair.
std::string ChosenPlatformsProblem(const std::string& platforms)
{
    std::vector<std::string> problems;
    std::size_t start = 0;
    // For "xcb;offscreen" (13 characters) the entries end at 3 and 13; start then becomes 14 and
    // the loop stops.
    while (start <= platforms.size()) {
        const std::size_t end = std::min(platforms.find(';', start), platforms.size());
        const std::string entry = platforms.substr(start, end - start);
        const std::string name = entry.substr(0, entry.find(':'));
        start = end + 1;
        if (name.empty())
            continue;
        // Stays empty for a platform that is not probed, which then counts as usable and ends the
        // search.
        std::string problem;
        if (name == "xcb")
            problem = XProblem();
        else if (name.rfind("wayland", 0) == 0)
            problem = WaylandProblem();
        if (problem.empty())
            return {};
        problems.push_back(problem);
    }
    // Reached without problems only when every entry was empty, as in ";".
    if (problems.empty())
        return {};
    return "no display to show windows on: QT_QPA_PLATFORM=" + platforms + ", but " + Joined(problems);
}

#endif

}  // namespace

std::string DisplayProblem()
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    const std::string platforms = Variable("QT_QPA_PLATFORM");
    if (!platforms.empty())
        return ChosenPlatformsProblem(platforms);
    const bool x = !Variable("DISPLAY").empty();
    const bool wayland = !Variable("WAYLAND_DISPLAY").empty();
    if (!x && !wayland)
        return "no display to show windows on: neither DISPLAY nor WAYLAND_DISPLAY is set";
    std::vector<std::string> problems;
    // X is asked first; if it answers, the Wayland compositor is not contacted.
    for (const auto& [set, problem] : {std::pair{x, &XProblem}, std::pair{wayland, &WaylandProblem}}) {
        if (!set)
            continue;
        std::string text = problem();
        if (text.empty())
            return {};
        problems.push_back(std::move(text));
    }
    return "no display to show windows on: " + Joined(problems);
#else
    return {};
#endif
}

void ProvideRuntimeFolder()
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        return;
    const uid_t user = geteuid();
    const passwd* account = getpwuid(user);
    // A user id without an account entry, as containers may have, is written as its number.
    const QString name = account != nullptr ? QString::fromLocal8Bit(account->pw_name) : QString::number(user);
    const QByteArray folder = QFile::encodeName(QDir::tempPath() + QStringLiteral("/runtime-") + name);
    // An existing folder is no failure here; the checks below decide whether it will do.
    if (mkdir(folder.constData(), 0700) != 0 && errno != EEXIST)
        return;
    // What Qt demands of it: a folder of the user's own, for the user alone. Anything else is left
    // for Qt to report.
    struct stat status {};
    // lstat does not follow a symbolic link, so a link in the folder's place is turned down.
    if (lstat(folder.constData(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != user)
        return;
    // The mask covers the set-id and sticky bits as well: 0755 or 01700 is brought to 0700.
    if ((status.st_mode & 07777) != 0700 && chmod(folder.constData(), 0700) != 0)
        return;
    qputenv("XDG_RUNTIME_DIR", folder);
#endif
}
