// What the widget set asks of the user's session before Qt does: a display server that answers
// (Qt aborts the program when none does), and a runtime folder (Qt warns when there is none).
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

#include <vcl/qt/QtWidgetSet.h>

namespace {

// Runs the widget set's display check against prepared environments, and a separate program
// against a prepared runtime folder. For each display case a session supplies an unused X display
// number and a listening socket, the case's placeholders are filled in from it, and the result
// replaces the process's display variables while QtNoDisplayReason and QtDisplayAvailable are
// asked. This array fixes which variables are cleared beforehand and restored afterwards. The
// runtime folder test leaves this process's environment alone and hands a changed copy to a child
// process, whose error output and temporary folder it then inspects.
const char* const DisplayVariables[] = {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR"};

// The display variables as a case sets them, and back as they were afterwards.
class TDisplayVariables {
public:
    // Clears all four variables before setting any, so that a case sees nothing of the desktop the
    // tests run on. Keys must come from DisplayVariables, because only those are put back.
    explicit TDisplayVariables(const std::map<std::string, QString>& values)
    {
        for (const char* name : DisplayVariables) {
            // A variable set to an empty value is saved as well and comes back empty rather than
            // unset; qgetenv alone could not tell the two apart.
            if (qEnvironmentVariableIsSet(name))
                FSaved[name] = qgetenv(name);
            qunsetenv(name);
        }
        for (const auto& [name, value] : values)
            qputenv(name.c_str(), value.toLocal8Bit());
    }
    ~TDisplayVariables()
    {
        for (const char* name : DisplayVariables) {
            const auto saved = FSaved.find(name);
            if (saved != FSaved.end())
                qputenv(name, saved->second);
            else
                qunsetenv(name);
        }
    }
    // A copy would restore the environment a second time, at the end of its own life.
    TDisplayVariables(const TDisplayVariables&) = delete;
    TDisplayVariables& operator=(const TDisplayVariables&) = delete;

private:
    std::map<std::string, QByteArray> FSaved;
};

// A display number that no X server has taken.
QString SilentDisplay()
{
    // Either trace, socket or lock file, rules a number out: with X90 and .X91-lock present the
    // result is ":92". The number is only looked up, not reserved.
    int number = 90;
    while (QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number)) ||
           QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(number)))
        ++number;
    return QStringLiteral(":%1").arg(number);
}

// What stands for the values of a case: the silent X display, the folder of a compositor's
// socket that accepts connections (a compositor that answers), a socket path where none listens.
struct TSession {
    // Members are destroyed in reverse order, so the server closes its socket before the temporary
    // folder holding it is removed.
    QString SilentX = SilentDisplay();
    QTemporaryDir Runtime;
    QLocalServer Compositor;
    TSession()
    {
        // Listening is tried only in a valid folder. No code here takes connections from the
        // server: the system completes them from the listen queue, which is all a connecting
        // client needs. A constructor cannot use ASSERT macros, so a failure is recorded and the
        // test runs on.
        if (!Runtime.isValid() || !Compositor.listen(Runtime.filePath(QStringLiteral("wayland-7"))))
            ADD_FAILURE() << "no compositor socket in " << Runtime.path().toStdString();
    }
};

struct TDisplayCase {
    const char* Name;
    // Placeholders are needed because the case table is built before any session exists.
    // "$runtime/wayland-7" becomes the socket's full path, and "$x" something like ":90".
    std::map<std::string, QString> Values;  // "$x": the silent X display, "$runtime": the socket folder
    bool Available;
    const char* Reason;  // a part of the reason given, when there is none
};

void PrintTo(const TDisplayCase& c, std::ostream* out) { *out << c.Name; }

class QtDisplay : public testing::TestWithParam<TDisplayCase> {};

TEST_P(QtDisplay, IsThereWhenAServerAnswers)
{
    // Declared before the variables, so it outlives them: the environment is restored first, then
    // the socket and its folder go.
    TSession session;
    // A copy, since the parameter is const and the placeholders are replaced in place.
    std::map<std::string, QString> values = GetParam().Values;
    for (auto& [name, value] : values) {
        value.replace(QStringLiteral("$x"), session.SilentX);
        value.replace(QStringLiteral("$runtime"), session.Runtime.path());
    }
    const TDisplayVariables variables(values);
    const std::string reason = QtNoDisplayReason();
    EXPECT_EQ(QtDisplayAvailable(), GetParam().Available) << reason;
    if (GetParam().Available) {
        EXPECT_EQ(reason, "");
    } else {
        EXPECT_NE(reason.find(GetParam().Reason), std::string::npos) << reason;
        EXPECT_EQ(reason.find('\n'), std::string::npos) << "one line: " << reason;
    }
}

// Only wayland-7 has a listener, so wayland-8 in the same folder stands for a silent compositor.
// In "xcb:nograb;offscreen" the second entry decides: the X display is silent, yet offscreen needs
// no server. The case names become test names and must therefore be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Sessions, QtDisplay,
    testing::Values(
        TDisplayCase{"NoVariable", {}, false, "neither DISPLAY nor WAYLAND_DISPLAY is set"},
        TDisplayCase{"SilentX", {{"DISPLAY", "$x"}}, false, "the X server of DISPLAY=:"},
        TDisplayCase{"AnsweringCompositor", {{"WAYLAND_DISPLAY", "$runtime/wayland-7"}}, true, ""},
        TDisplayCase{"AnsweringCompositorInTheRuntimeFolder",
                     {{"WAYLAND_DISPLAY", "wayland-7"}, {"XDG_RUNTIME_DIR", "$runtime"}}, true, ""},
        TDisplayCase{"SilentCompositor", {{"WAYLAND_DISPLAY", "$runtime/wayland-8"}}, false,
                     "the Wayland compositor of WAYLAND_DISPLAY="},
        TDisplayCase{"CompositorNameWithoutARuntimeFolder", {{"WAYLAND_DISPLAY", "wayland-7"}}, false,
                     "WAYLAND_DISPLAY=wayland-7 does not answer"},
        TDisplayCase{"SilentXBesideAnAnsweringCompositor",
                     {{"DISPLAY", "$x"}, {"WAYLAND_DISPLAY", "$runtime/wayland-7"}}, true, ""},
        TDisplayCase{"OffscreenChosen", {{"QT_QPA_PLATFORM", "offscreen"}, {"DISPLAY", "$x"}}, true, ""},
        TDisplayCase{"XChosenOnASilentX", {{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", "$x"}}, false,
                     "QT_QPA_PLATFORM=xcb, but the X server of DISPLAY=:"},
        TDisplayCase{"XChosenWithoutDisplay", {{"QT_QPA_PLATFORM", "xcb"}}, false, "DISPLAY is not set"},
        TDisplayCase{"XThenOffscreenChosen", {{"QT_QPA_PLATFORM", "xcb:nograb;offscreen"}, {"DISPLAY", "$x"}}, true,
                     ""},
        TDisplayCase{"WaylandChosenOnAnAnsweringCompositor",
                     {{"QT_QPA_PLATFORM", "wayland"}, {"WAYLAND_DISPLAY", "$runtime/wayland-7"}}, true, ""}),
    [](const auto& info) { return std::string(info.param.Name); });

// A program that installs the widget set, run without XDG_RUNTIME_DIR: Qt says nothing of it, and
// the folder it uses instead is private to the user.
TEST(QtRuntimeFolder, IsProvidedWhereTheSessionHasNone)
{
    for (const bool sessionHasOne : {false, true}) {
        SCOPED_TRACE(sessionHasOne ? "XDG_RUNTIME_DIR set" : "XDG_RUNTIME_DIR unset");
        QTemporaryDir temporary;
        ASSERT_TRUE(temporary.isValid());
        const std::optional<QString> runtime =
            sessionHasOne ? std::optional(temporary.filePath(QStringLiteral("own"))) : std::nullopt;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        if (runtime) {
            ASSERT_TRUE(QDir().mkpath(*runtime));
            // mkpath leaves the mode to the umask, and Qt also warns about a runtime folder open
            // to others, which would fail the checks on the error output.
            QFile::setPermissions(*runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), *runtime);
        }
        // Moves the child's temporary folder into this test's own, so that a folder made there is
        // found below and removed with it.
        environment.insert(QStringLiteral("TMPDIR"), temporary.path());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        QProcess probe;
        probe.setProcessEnvironment(environment);
        probe.start(QStringLiteral(OPEN_DIALOG_PROBE), {});
        // Also false when the program could not be started, not just after the 60 seconds are up.
        ASSERT_TRUE(probe.waitForFinished(60'000));
        const QString errors = QString::fromLocal8Bit(probe.readAllStandardError());
        EXPECT_EQ(probe.exitCode(), 0) << errors.toStdString();
        EXPECT_FALSE(errors.contains(QStringLiteral("XDG_RUNTIME_DIR"))) << errors.toStdString();
        EXPECT_FALSE(errors.contains(QStringLiteral("runtime directory"))) << errors.toStdString();

        // The session's own folder is called "own" and does not match the pattern, so any match is
        // an additional one.
        const QStringList provided = QDir(temporary.path()).entryList({QStringLiteral("runtime-*")}, QDir::Dirs);
        if (runtime) {
            EXPECT_TRUE(provided.isEmpty()) << "a folder was made beside the session's own";
        } else {
            // Has to stop the test on failure, as front() below needs an entry.
            ASSERT_EQ(provided.size(), 1) << provided.join(' ').toStdString();
            const QFile::Permissions permissions = QFileInfo(temporary.filePath(provided.front())).permissions();
            EXPECT_TRUE(permissions.testFlags(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
            // A single group or other bit is enough to fail: mode 0700 passes, 0750 does not.
            EXPECT_FALSE(permissions.testAnyFlags(QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                                  QFile::ReadOther | QFile::WriteOther | QFile::ExeOther));
        }
    }
}

}  // namespace
