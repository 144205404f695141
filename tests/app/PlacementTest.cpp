// The main window's placement: what is stored at exit is what the next start
// restores, whatever frame the window manager draws, and a placement that
// cannot be shown is brought back onto the screen.
#include "AppFixtures.h"

#include "app/WindowPlacement.h"

#include <gtest/gtest.h>

using app::Placement;

namespace {

const QRect Screen(0, 0, 1280, 1000);

// One run of the program under a window manager that draws `frame`: the
// window opens from what is stored, the manager frames it around the bounds
// it was given, and the exit stores what it sees.
app::StoredPlacement run(const app::StoredPlacement& stored, const QMargins& frame)
{
    const QRect outerAtOpening = app::openingBounds(stored.placement, {Screen});
    const QRect inner = app::innerBounds(outerAtOpening, stored.frame);
    const QRect outerSeen = app::outerBounds(inner, frame);
    return {app::placementToStore(outerSeen, outerAtOpening, stored.placement), frame};
}

} // namespace

TEST(Placement, AStartAndAQuitLeaveTheStoredValuesUnchanged)
{
    const QMargins titleBar(2, 23, 2, 2);
    // Stored by an earlier run that saw the same frame, in twips that are
    // not a whole number of pixels.
    app::StoredPlacement stored{Placement{1000, 1000, 9000, 8000}, titleBar};
    for (int i = 0; i < 4; ++i) {
        stored = run(stored, titleBar);
        EXPECT_EQ(stored.placement, (Placement{1000, 1000, 9000, 8000})) << i;
    }

    // A first start, or a new window manager: one adjustment, then stable.
    app::StoredPlacement first{std::nullopt, {}};
    first = run(first, titleBar);
    ASSERT_TRUE(first.placement);
    const Placement settled = *first.placement;
    for (int i = 0; i < 4; ++i) {
        first = run(first, titleBar);
        EXPECT_EQ(first.placement, settled) << i;
    }
}

TEST(Placement, APlacementMostlyOffTheScreensComesFullyOntoTheNearestOne)
{
    const QRect twoThirds(213, 50, 853, 900);
    const QRect second(1280, 0, 1024, 768);
    const struct {
        const char* name;
        std::optional<Placement> stored;
        QList<QRect> screens;
        QRect expected;
    } cases[] = {
        {"nothing stored", std::nullopt, {Screen}, twoThirds},
        {"a sensible placement", Placement{1500, 1500, 9000, 7500}, {Screen}, QRect(100, 100, 600, 500)},
        {"zero size", Placement{1000, 1000, 0, 0}, {Screen}, twoThirds},
        {"negative size", Placement{1000, 1000, -6500, 6500}, {Screen}, twoThirds},
        {"larger than the screens", Placement{0, 0, 60000, 60000}, {Screen}, twoThirds},
        {"off every screen", Placement{90000, 90000, 6500, 6500}, {Screen}, QRect(847, 567, 433, 433)},
        {"title bar above the screen", Placement{1000, -3000, 6500, 6500}, {Screen}, QRect(67, 0, 433, 433)},
        {"only the title bar on the screen", Placement{1500, 13500, 9000, 7500}, {Screen}, QRect(100, 500, 600, 500)},
        {"two thirds on the screen", Placement{1500, 9000, 9000, 7500}, {Screen}, QRect(100, 600, 600, 500)},
        {"half on each screen", Placement{14700, 1500, 9000, 7500}, {Screen, second}, QRect(680, 100, 600, 500)},
        {"on a second screen", Placement{21000, 1500, 6000, 6000}, {Screen, second}, QRect(1400, 100, 400, 400)},
        {"second screen gone", Placement{21000, 1500, 6000, 6000}, {Screen}, QRect(880, 100, 400, 400)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(app::openingBounds(c.stored, c.screens), c.expected) << c.name;
}

TEST(Placement, StoredWithItsFrameAndReadBack)
{
    app_testing::AppEnvironment env;
    EXPECT_FALSE(app::readPlacement().placement);

    app::storePlacement(Placement{975, 660, 6555, 6870}, QMargins(2, 23, 2, 2));
    const app::StoredPlacement read = app::readPlacement();
    EXPECT_EQ(read.placement, (Placement{975, 660, 6555, 6870}));
    EXPECT_EQ(read.frame, QMargins(2, 23, 2, 2));

    // A value that is not a number leaves nothing stored; a frame that is
    // not one reads as none.
    QSettings settings(QStringLiteral("Budgora"), QStringLiteral("Budgora"));
    settings.setValue(QStringLiteral("Settings/MainTop"), QStringLiteral("high"));
    settings.setValue(QStringLiteral("Settings/FrameTop"), QStringLiteral("5000"));
    settings.sync();
    EXPECT_FALSE(app::readPlacement().placement);
    EXPECT_EQ(app::readPlacement().frame, QMargins(2, 0, 2, 2));
}
