// The sample budget: where it is found, the copy an installed program makes
// of it, and the wizard's offer.
#include "AppFixtures.h"

#include "app/SampleBudget.h"
#include "app/frmWizard.h"

#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using app_testing::AppEnvironment;

namespace {

// An installed data directory, read-only as a package leaves it, holding a
// sample budget.
struct InstalledSample {
    // Builds share/budgora under a temporary root, creates a budget there and leaves it readable
    // by all and writable by none.
    InstalledSample()
    {
        QDir().mkpath(directory());
        budget::createBudget(path());
        QFile(path()).setPermissions(QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    }
    QString directory() const { return root.filePath(QStringLiteral("share/budgora")); }
    QString path() const { return root.filePath(QStringLiteral("share/budgora/Default.bgd")); }
    // The temporary root is removed with the struct, taking the sample with it.
    QTemporaryDir root;
};

// Gives an empty array when the file cannot be opened, so a missing file compares equal to an
// empty one.
QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Points the XDG data directories at an empty one for its lifetime, so that
// a sample installed on the machine running the tests is not found.
struct NoSystemSample {
    // The saved value is put back by the destructor, so the change lasts only as long as the
    // struct.
    NoSystemSample() : saved(qgetenv("XDG_DATA_DIRS")) { qputenv("XDG_DATA_DIRS", empty.path().toLocal8Bit()); }
    ~NoSystemSample() { qputenv("XDG_DATA_DIRS", saved); }
    QTemporaryDir empty;
    QByteArray saved;
};

} // namespace

TEST(SampleBudget, FoundInTheApplicationDirectoryFirstThenWhereItIsInstalled)
{
    AppEnvironment env;
    InstalledSample installed;
    QTemporaryDir nothing;
    const QStringList installedDirs{nothing.path(), installed.directory()};

    // The first installed directory holds nothing, so the search goes on to the second and finds
    // the sample there.
    EXPECT_EQ(app::findSampleBudget(env.appDir.path(), installedDirs), installed.path());
    EXPECT_EQ(app::findSampleBudget(env.appDir.path(), {nothing.path()}), QString());

    // A Default.bgd in the application directory is preferred over the installed one, even though
    // both exist.
    env.makeBudget(env.file(QStringLiteral("Default.bgd")));
    EXPECT_EQ(app::findSampleBudget(env.appDir.path(), installedDirs), env.file(QStringLiteral("Default.bgd")));
}

TEST(SampleBudget, AnInstalledSampleIsCopiedOnceAndTheCopyKeepsItsChanges)
{
    AppEnvironment env;
    InstalledSample installed;
    const QString copy = env.file(QStringLiteral("Default.bgd"));

    // The copy lands in the application directory as Default.bgd, and that path is returned.
    ASSERT_EQ(app::provideSampleBudget(env.appDir.path(), {installed.directory()}), copy);
    EXPECT_EQ(contents(copy), contents(installed.path()));
    // The copy is writable by its owner although the installed sample is read-only.
    EXPECT_TRUE(QFile(copy).permissions() & QFileDevice::WriteOwner);
    // No ".part" file is left behind once the copy is done.
    EXPECT_FALSE(QFileInfo::exists(copy + QStringLiteral(".part")));

    env.writeFile(copy, "changed");
    // A second call finds the existing copy and returns it without copying over the changes.
    EXPECT_EQ(app::provideSampleBudget(env.appDir.path(), {installed.directory()}), copy);
    EXPECT_EQ(contents(copy), "changed");
}

TEST(SampleBudget, ACopyThatCannotBeMadeGivesNothingAndLeavesNothing)
{
    AppEnvironment env;
    InstalledSample installed;
    // A directory under a plain file cannot exist, whoever runs the test.
    env.writeFile(env.file(QStringLiteral("plain")), "x");
    const QString impossible = env.file(QStringLiteral("plain/dir"));

    // A copy into a directory that cannot exist gives an empty path, and so does a call with no
    // installed directories.
    EXPECT_EQ(app::provideSampleBudget(impossible, {installed.directory()}), QString());
    EXPECT_EQ(app::provideSampleBudget(env.appDir.path(), {}), QString());
    // Only "plain" is left, so the failed attempts left no partial copy behind.
    EXPECT_EQ(QDir(env.appDir.path()).entryList(QDir::Files), QStringList({QStringLiteral("plain")}));
}

TEST(SampleBudget, TheWizardOffersItOnlyWhenThereIsOne)
{
    AppEnvironment env;
    NoSystemSample noSystemSample;
    {
        app::frmWizard wizard(nullptr);
        EXPECT_EQ(wizard.findChild<QPushButton*>(QStringLiteral("cmdSample")), nullptr);
    }
    env.makeBudget(env.file(QStringLiteral("Default.bgd")));
    app::frmWizard wizard(nullptr);
    auto* offer = wizard.findChild<QPushButton*>(QStringLiteral("cmdSample"));
    ASSERT_NE(offer, nullptr);
    EXPECT_EQ(offer->text(), "Open the &sample budget");
    // No sample is chosen until the button is clicked.
    EXPECT_EQ(wizard.chosenSample(), QString());
}

TEST(SampleBudget, ChosenInTheWizardItOpensInTheMainWindow)
{
    AppEnvironment env;
    NoSystemSample noSystemSample;
    const QString sample = env.makeBudget(env.file(QStringLiteral("Default.bgd")));
    // The handler takes the next modal dialog, clicks the sample button and returns 0 as its
    // result.
    env.dialogs.modalHandlers.push_back([](QDialog& wizard) {
        wizard.findChild<QPushButton*>(QStringLiteral("cmdSample"))->click();
        return 0;
    });
    auto main = env.makeMainWindow();

    app_testing::trigger(*main, "Wizard");

    EXPECT_EQ(env.dialogs.modalWindows, QStringList({QStringLiteral("frmWizard")}));
    EXPECT_EQ(env.session.budgetPath, sample);
    // The title shows the opened budget's path between "Budgora [ " and " ]".
    EXPECT_EQ(main->windowTitle(), QStringLiteral("Budgora [ ") + sample + QStringLiteral(" ]"));
    // No message was shown along the way.
    EXPECT_TRUE(env.dialogs.messageTexts().isEmpty());
}
