/*
 * Checks the player name and photo that GameCenter reports under different stores and sign-in
 * states. makeServices() sets up the signed-in or signed-out player, initGamecenter() reads it,
 * and requestPhoto() collects the answers in photos, where an empty vector means the callback
 * never ran.
 */
#include "outside_support.h"

using namespace outside_test;

namespace {

class GameServicesTest : public OutsideTest {
protected:
    std::string photo;
    void SetUp() override {
        OutsideTest::SetUp();
        // A text file will do, because the tests compare paths and sizes and not the picture.
        photo = (root / "photo.png").string();
        writeText(photo, "not really a png");
    }
    std::vector<standins::PlayerPhoto> photos;
    void requestPhoto(double width = 120) {
        gamecenter.doLoadPlayerPhoto(
            {.width = width, .callback = [this](const auto& p) { photos.push_back(p); }});
    }
};

TEST_F(GameServicesTest, SignedOutPlayerIsPlayer1WithoutPhoto) {
    for (const Build& b :
         {Build{}, Build{.store = "google", .platform = "android"}, Build{.store = "none"}}) {
        SCOPED_TRACE(b.store);
        useBuild(b);
        // A new object for each store, so that no login state is carried over from the pass
        // before. A photo file is configured as well, so its absence comes from being signed out.
        gamecenter = GameCenter();
        makeServices({.gameServices = {.signedIn = false, .photoFile = photo}});
        gamecenter.initGamecenter({});
        EXPECT_EQ(gamecenter.playerName(), "Player 1");
        EXPECT_FALSE(gamecenter._gameNetworkLogged);
        requestPhoto();
        EXPECT_TRUE(photos.empty());
    }
}

TEST_F(GameServicesTest, ApplePlayerNameAndPhotoAtTheAskedSize) {
    makeServices({.gameServices = {.signedIn = true, .name = "Wren", .id = "G:42", .photoFile = photo}});
    gamecenter.initGamecenter({});
    EXPECT_TRUE(gamecenter._gameNetworkLogged);
    EXPECT_EQ(gamecenter.playerName(), "Wren");
    // A width other than the default 120 shows that the asked size is passed through, with the
    // height made equal to it.
    requestPhoto(96);
    ASSERT_EQ(photos.size(), 1u);
    EXPECT_EQ(photos[0].path, photo);
    EXPECT_EQ(photos[0].width, 96);
    EXPECT_EQ(photos[0].height, 96);
}

TEST_F(GameServicesTest, GooglePhotoIsCachedOnceAndReused) {
    useBuild({.store = "google", .platform = "android"});
    makeServices({.gameServices = {.signedIn = true, .name = "Ash", .photoFile = photo}});
    gamecenter.initGamecenter({});
    EXPECT_EQ(gamecenter.playerName(), "Ash");
    requestPhoto();
    requestPhoto();
    ASSERT_EQ(photos.size(), 2u);
    EXPECT_EQ(services->gameServices.imageLoads(), 1) << "the second request uses the cached file";
    EXPECT_EQ(photos[1].path, (std::filesystem::path(services->cachesFolder) / "playerGCImage.png").string());
}

// initGamecenter() is not called: the placeholder does not depend on a login.
TEST_F(GameServicesTest, DebugModeAnswersWithThePlaceholderAtOnce) {
    DebugMode = true;
    makeServices();
    requestPhoto(80);
    ASSERT_EQ(photos.size(), 1u);
    EXPECT_EQ(photos[0].path, "GameResources/interface/tempphoto.png");
    EXPECT_EQ(photos[0].width, 80);
}

} // namespace
