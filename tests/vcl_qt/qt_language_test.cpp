// Qt's own texts follow the language of the user's system: the widget set loads Qt's translations
// before the first window. Each case runs the open-dialog probe under its own locale variables.
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <map>

namespace {

struct TLanguageCase {
    const char* Name;
    std::map<QString, QString> Locale;
    QString Open;
    QString Cancel;
    QString LookIn;
};

// GoogleTest picks this up by overload and prints the case's name instead of the struct's bytes.
void PrintTo(const TLanguageCase& c, std::ostream* out) { *out << c.Name; }

// The probe's "name=text" lines; empty when it did not end well within the bound.
std::map<QString, QString> RunProbe(const std::map<QString, QString>& locale, QString& failure)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // LC_ALL outranks LC_MESSAGES and LANG, so a value inherited from the machine could override
    // the one a case sets.
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"})
        environment.remove(QString::fromLatin1(name));
    for (const auto& [name, value] : locale)
        environment.insert(name, value);
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    QProcess probe;
    probe.setProcessEnvironment(environment);
    probe.start(QStringLiteral(OPEN_DIALOG_PROBE), {});
    // The wait also returns false when the probe could not start. The exit code means something
    // only after a normal exit, so the status is tested before it.
    if (!probe.waitForFinished(60'000) || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0) {
        probe.kill();
        probe.waitForFinished(10'000);
        // The fixed prefix keeps the text non-empty even when the probe wrote no error, and the
        // test recognises failure by that.
        failure = "the probe failed: " + QString::fromUtf8(probe.readAllStandardError());
        return {};
    }
    std::map<QString, QString> shown;
    const QString output = QString::fromUtf8(probe.readAllStandardOutput());
    for (const QString& line : output.split('\n', Qt::SkipEmptyParts)) {
        const qsizetype equals = line.indexOf('=');
        // Skips lines without "=" (-1) or without a name (0). Only the first "=" splits:
        // "lookin=Look in:" has it at 6, giving "lookin" and "Look in:".
        if (equals > 0)
            shown[line.left(equals)] = line.mid(equals + 1);
    }
    return shown;
}

class QtLanguage : public testing::TestWithParam<TLanguageCase> {};

TEST_P(QtLanguage, TheOpenDialogSpeaksIt)
{
    QString failure;
    const auto shown = RunProbe(GetParam().Locale, failure);
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    auto text = [&](const char* name) {
        const auto it = shown.find(QString::fromLatin1(name));
        // A missing line fails the comparison with a readable text. The result is a copy, so
        // removing "&" from it leaves the map unchanged.
        return it != shown.end() ? it->second : QStringLiteral("(not shown)");
    };
    // "&" marks the key of the button's shortcut.
    EXPECT_EQ(text("open").remove('&').toStdString(), GetParam().Open.toStdString());
    EXPECT_EQ(text("cancel").remove('&').toStdString(), GetParam().Cancel.toStdString());
    EXPECT_EQ(text("lookin").toStdString(), GetParam().LookIn.toStdString());
}

// GermanAll and C set LC_ALL against a contradicting LANG, and the expected texts follow LC_ALL.
// AustrianGerman expects the same texts as de_DE. The names become part of the test names, so they
// must be unique and contain only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Locales, QtLanguage,
    testing::Values(
        TLanguageCase{"GermanLang", {{"LANG", "de_DE.UTF-8"}}, "Öffnen", "Abbrechen", "Suchen in:"},
        TLanguageCase{"GermanAll", {{"LC_ALL", "de_DE.UTF-8"}, {"LANG", "en_US.UTF-8"}}, "Öffnen", "Abbrechen",
                      "Suchen in:"},
        TLanguageCase{"AustrianGerman", {{"LANG", "de_AT.UTF-8"}}, "Öffnen", "Abbrechen", "Suchen in:"},
        TLanguageCase{"C", {{"LC_ALL", "C"}, {"LANG", "de_DE.UTF-8"}}, "Open", "Cancel", "Look in:"},
        TLanguageCase{"English", {{"LANG", "en_US.UTF-8"}}, "Open", "Cancel", "Look in:"}),
    [](const testing::TestParamInfo<TLanguageCase>& info) { return std::string(info.param.Name); });

}  // namespace
