// The test program of the Qt widget set: GoogleTest with the widget set installed around the run.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QtGlobal>

#include <memory>

#include <vcl/qt/QtWidgetSet.h>

namespace {

class TQtWidgetSetEnvironment : public testing::Environment {
public:
    TQtWidgetSetEnvironment(int& argc, char** argv) : FArgc(argc), FArgv(argv) {}
    void SetUp() override { FInstallation = std::make_unique<TQtWidgetSetInstallation>(FArgc, FArgv); }
    void TearDown() override { FInstallation.reset(); }

private:
    int& FArgc;
    char** FArgv;
    std::unique_ptr<TQtWidgetSetInstallation> FInstallation;
};

} // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    // Run by hand, the tests need no display either.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
    testing::AddGlobalTestEnvironment(new TQtWidgetSetEnvironment(argc, argv));
    return RUN_ALL_TESTS();
}
