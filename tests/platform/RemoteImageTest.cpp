/*
 * Tests loading pictures over HTTP into image widgets. The fixture's server offers good, damaged,
 * oversized and delayed bodies by name and counts the requests; Loader prepares a load with both
 * placeholders, Start begins it, and Settles runs until the loading placeholder is gone. The tests
 * then tell success from failure by comparing the shown texture with the error placeholder, and
 * check log lines, request counts, the decoded-byte total and the cache folder.
 */
#include "platform/images/RemoteImage.hpp"

#include "engine/Canvas.hpp"
#include "engine/GameObject.hpp"
#include "engine/Image.hpp"
#include "engine/RectTransform.hpp"
#include "engine/Scene.hpp"
#include "support/EngineTest.hpp"
#include "support/Pictures.hpp"
#include "support/TestHttpServer.hpp"

#include <atomic>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <stb_image_write.h>
#include <sys/stat.h>

namespace {

using images::RemoteImage;
namespace fs = std::filesystem;

// Binary mode keeps the bytes exact for comparison with the served picture. A file that cannot be
// opened reads as an empty string.
std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A well-formed picture of 2 x 2 RGB pixels (12 bytes), so that its refusal can only be about the
// format.
std::string MakeBmp() {
    std::string bmp;
    const unsigned char pixels[12] = {};
    stbi_write_bmp_to_func(
        [](void* context, void* data, int size) {
            static_cast<std::string*>(context)->append(static_cast<const char*>(data), size);
        },
        &bmp, 2, 2, 3, pixels);
    return bmp;
}

// A PNG whose header declares width x height: enough for the size check, which must refuse it
// before anything is decoded.
std::string PngClaiming(int width, int height) {
    // Depth 8 and colour type 6 mean four bytes a pixel. The five zero bytes are one filter byte
    // and one pixel, far fewer than the claimed size needs.
    return testing_support::PngHeader(width, height, 8, 6) +
           testing_support::PngChunk("IDAT", testing_support::Deflate(std::string(5, '\0'))) +
           testing_support::PngChunk("IEND", "");
}

// A 2 x 2 picture's rows: filter byte 0, then two RGBA pixels.
const std::string RGBA_ROWS = std::string("\0\x10\x20\x30\xff\x40\x50\x60\xff", 9) +
                              std::string("\0\x70\x80\x90\xff\xa0\xb0\xc0\xff", 9);

// Puts beforePixels, which must be whole chunks, between the header and the pixel data. The data
// must already be compressed; PngChunk wraps it as it is, so a damaged stream still sits in a
// well-formed chunk.
std::string PngWith(const std::string& beforePixels, const std::string& data) {
    return testing_support::PngHeader(2, 2, 8, 6) + beforePixels +
           testing_support::PngChunk("IDAT", data) + testing_support::PngChunk("IEND", "");
}

// Pictures broken in ways that stb_image does not notice.
std::map<std::string, std::string> BrokenPictures() {
    using testing_support::Deflate;
    using testing_support::PngChunk;
    std::string badHeaderCrc = PngWith("", Deflate(RGBA_ROWS));
    // Offset 29 is the first CRC byte: 8 of signature, 4 of length, 4 of type and 13 of header
    // data come before it.
    badHeaderCrc[29] ^= 1; // IHDR's CRC
    // The explicit length of 12 keeps the NUL between keyword and text (5 + 1 + 6); without it the
    // string would end after "Title". A chunk ends with its CRC, so changing the last byte breaks
    // only that.
    std::string badTextCrc = PngChunk("tEXt", std::string("Title\0banner", 12));
    badTextCrc.back() ^= 1;
    std::string badAdler = Deflate(RGBA_ROWS);
    // The zlib stream ends with its Adler-32 checksum. The chunk's CRC is computed after this
    // change, so the inner checksum is the only thing wrong.
    badAdler.back() ^= 1;
    // Two colours, and a pixel of colour 5.
    const std::string pastPalette =
        testing_support::PngHeader(2, 1, 8, 3) + PngChunk("PLTE", std::string(6, '\x7f')) +
        PngChunk("IDAT", Deflate(std::string("\0\x01\x05", 3))) + PngChunk("IEND", "");
    // The claimed size of huge.png below would decode to 100,000 * 100,000 * 4 bytes, about 40 GB,
    // so it has to be refused from its header alone.
    const std::string jpeg = testing_support::MakeJpeg(40, 20);
    return {{"bad-header-crc.png", badHeaderCrc},
            {"bad-text-crc.png", PngWith(badTextCrc, Deflate(RGBA_ROWS))},
            {"bad-adler.png", PngWith("", badAdler)},
            {"past-palette.png", pastPalette},
            // Cut in the pixel data, which libjpeg only warns of.
            {"truncated.jpg", jpeg.substr(0, jpeg.size() - 20)},
            {"huge.png", PngClaiming(100000, 100000)}};
}

class RemoteImageTest : public testing_support::EngineTest {
protected:
    RemoteImageTest() {
        // The pattern captures everything after the slash, and that name selects the behaviour or
        // the body.
        m_server.Routes().Get(
            R"(/(.*))", [this](const httplib::Request& request, httplib::Response& response) {
                const std::string path = request.matches[1];
                {
                    // The request is counted before it can be held, so a test can see held
                    // requests arrive. The lock ends with this block; kept during the wait, it
                    // would block Hits as well.
                    std::lock_guard lock(m_mutex);
                    ++m_hits[path];
                }
                if (path == "held.png") {
                    m_server.AwaitRelease();
                }
                if (path == "cut-off.png") {
                    // Promises the whole picture, sends half and hangs up.
                    const std::string half = png.substr(0, png.size() / 2);
                    // The declared length is the whole picture. The first call, at offset 0, sends
                    // half and returns true; the next one comes with a later offset and returns
                    // false, which makes httplib break off the response.
                    response.set_content_provider(
                        png.size(), "image/png",
                        [half](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                            if (offset == 0) {
                                sink.write(half.data(), half.size());
                            }
                            return offset == 0;
                        });
                    return;
                }
                const auto found = m_bodies.find(path);
                if (found == m_bodies.end()) {
                    response.status = 404;
                    response.set_content("no such picture", "text/plain");
                    return;
                }
                // Each body found goes out as image/png, even the JPEGs, the HTML page and the
                // BMP. The tests thus show that the bytes decide what is accepted, not the
                // declared type.
                response.set_content(found->second, "image/png");
            });
        // broken.png keeps the first 33 bytes, signature and complete header chunk, and then turns
        // to junk, so it fails only after a valid start. too-many-bytes.png is a whole picture
        // with MAX_BYTES zeros behind it, which puts it over the limit by exactly the picture's
        // own size. The too-wide and too-tall ones pass the limit by a single pixel on one side.
        m_bodies = {
            {"banner.png", png},
            {"held.png", png},
            {"banner.jpg", testing_support::MakeJpeg(40, 20)},
            {"broken.png", png.substr(0, 33) + std::string(200, '\x5a')},
            {"truncated.png", png.substr(0, png.size() / 2)},
            {"page.html", "<html><body>SECRET-BODY</body></html>"},
            {"picture.bmp", MakeBmp()},
            {"too-many-bytes.png", png + std::string(RemoteImage::MAX_BYTES, '\0')},
            {"too-wide.png", PngClaiming(RemoteImage::MAX_SIDE + 1, 1)},
            {"too-tall.png", PngClaiming(1, RemoteImage::MAX_SIDE + 1)},
        };
        m_bodies.merge(BrokenPictures());
        // Made from the same rows and by the same helper as the damaged pictures, this one shows
        // that only the damage gets them refused.
        m_bodies["good.png"] = PngWith("", testing_support::Deflate(RGBA_ROWS));
        m_bodies["large.png"] = testing_support::MakeFlatPng(2048, 2048);
        m_bodies["largest.png"] = testing_support::MakeFlatPng(4096, 4096);
        // The bodies must be complete before this: the handlers read m_bodies without a lock, and
        // nothing changes it afterwards.
        m_server.Start();
        object = MakeScene().CreateGameObject("banner");
        image = object->AddComponent<engine::Image>();
    }

    std::string Url(const std::string& name) const { return m_server.Url("/" + name); }
    // A name that was never requested counts as 0, because the map creates its entry on first use.
    int Hits(const std::string& name) {
        std::lock_guard lock(m_mutex);
        return m_hits[name];
    }
    void ReleaseHeld() { m_server.Release(); }
    fs::path CacheFolder() const { return DataDir() / "image-cache"; }
    // An image widget of that size on a canvas of its own.
    engine::Image* Widget(const std::string& name, float width, float height) {
        engine::Scene scene = MakeScene(name);
        engine::GameObject* canvas = scene.CreateUiObject("canvas");
        canvas->AddComponent<engine::Canvas>();
        engine::GameObject* widget = scene.CreateUiObject(name, canvas->GetTransform());
        static_cast<engine::RectTransform*>(widget->GetTransform())->SizeDelta = {width, height};
        return widget->AddComponent<engine::Image>();
    }

    // Returns the load without starting it, so that a test can still add a fade or caching before
    // calling Start.
    RemoteImage Loader(const std::string& address, engine::Image* target) {
        return RemoteImage::Load(address)
            .SetLoadingPlaceholder(loading)
            .SetErrorPlaceholder(failed)
            .Into(target);
    }
    // Without a target this looks at the fixture's own image. It returns null when there is no
    // sprite; otherwise the pointer is meant for comparing with loading and failed, or for reading
    // the picture's size and pixels.
    const engine::Texture* Shown(const engine::Image* target = nullptr) const {
        const auto* on = target ? target : image;
        return on->sprite ? on->sprite->GetTexture().get() : nullptr;
    }
    // Runs until the image shows something other than the loading placeholder.
    bool Settles(const engine::Image* target = nullptr) {
        // The error placeholder counts as settled too, so a test that expects the picture has to
        // rule out failed or check the size. Where Start has already shown the result, this is
        // true at once.
        return RunUntil([&] { return Shown(target) != loading.get(); }, 2000);
    }

    const std::string png = testing_support::MakePng(150, 300);
    // The placeholders differ from each other in size, 2 x 2 and 3 x 3, as well as in identity.
    std::shared_ptr<engine::Texture> loading =
        engine::Texture::Create(2, 2, engine::TextureFormat::RGBA32, false);
    std::shared_ptr<engine::Texture> failed =
        engine::Texture::Create(3, 3, engine::TextureFormat::RGBA32, false);
    engine::GameObject* object = nullptr;
    engine::Image* image = nullptr;

private:
    testing_support::TestHttpServer m_server;
    std::map<std::string, std::string> m_bodies;
    std::mutex m_mutex;
    std::map<std::string, int> m_hits;
};

TEST_F(RemoteImageTest, ShowsThePlaceholderAtOnceThenFadesThePictureIn) {
    for (const auto& [name, width, height] :
         {std::tuple{"banner.png", 150, 300}, std::tuple{"banner.jpg", 40, 20}}) {
        Loader(Url(name), image).SetFadeTime(1).Start();
        // Checked before anything has run, so Start itself must put up the placeholder. The second
        // round reuses the image, where it has to replace the picture of the first.
        ASSERT_EQ(Shown(), loading.get()) << name;
        EXPECT_EQ(image->sprite->GetRect(), (engine::Rect{0, 0, 2, 2}));

        ASSERT_TRUE(Settles()) << name;
        ASSERT_NE(Shown(), failed.get()) << name;
        EXPECT_EQ(image->sprite->GetRect(),
                  (engine::Rect{0, 0, static_cast<float>(width), static_cast<float>(height)}));
        EXPECT_EQ(image->sprite->GetPivot(), (engine::Vector2{0, 0}));
        EXPECT_LT(image->Color.a, 0.05f);
        // Out-quad: three quarters of the way at half the time.
        RunSeconds(0.5);
        EXPECT_NEAR(image->Color.a, 0.75f, 0.05f);
        // That makes 1.1 seconds of a one-second fade: past the end, alpha must rest at exactly 1.
        RunSeconds(0.6);
        EXPECT_FLOAT_EQ(image->Color.a, 1);
        EXPECT_EQ(CountErrors(), 0);
    }
}

TEST_F(RemoteImageTest, WithoutAFadeThePictureShowsOpaque) {
    // Starting from 0.2 proves that showing the picture sets alpha to 1 instead of leaving it as
    // it was.
    image->Color.a = 0.2f;
    Loader(Url("banner.png"), image).Start();
    ASSERT_TRUE(Settles());
    EXPECT_EQ(Shown()->Width, 150);
    EXPECT_FLOAT_EQ(image->Color.a, 1);
}

TEST_F(RemoteImageTest, AnAnswerThatIsNotAPictureWeShowGetsTheErrorPlaceholder) {
    // Each with what its line says, where that matters.
    for (const auto& [name, why] : std::vector<std::pair<std::string, std::string>>{
             {"broken.png", ""},
             {"truncated.png", ""},
             {"cut-off.png", ""},
             {"page.html", "not a PNG or JPEG"},
             {"picture.bmp", "not a PNG or JPEG"},
             {"too-many-bytes.png", "larger than"},
             {"too-wide.png", "larger than allowed"},
             {"too-tall.png", "larger than allowed"},
             {"huge.png", "larger than allowed"},
             {"bad-header-crc.png", "IHDR: CRC error"},
             {"bad-text-crc.png", "tEXt: CRC error"},
             {"bad-adler.png", "incorrect data check"},
             {"past-palette.png", "palette index 5 past the 2 colours"},
             {"truncated.jpg", "Premature end of JPEG file"},
             {"missing.png", "HTTP 404"}}) {
        ClearLog();
        // Each case gets a target of its own, so the error placeholder of the case before cannot
        // pass for this one's result.
        auto* target = MakeScene(name).CreateGameObject(name)->AddComponent<engine::Image>();
        Loader(Url(name), target).SetFadeTime(1).Start();
        ASSERT_TRUE(Settles(target)) << name;
        EXPECT_EQ(Shown(target), failed.get()) << name;
        // One line naming the address and why; never the body.
        ASSERT_EQ(ErrorLines().size(), 1u) << name;
        EXPECT_NE(ErrorLines()[0].find("RemoteImage: " + Url(name) + ": "), std::string::npos);
        EXPECT_NE(ErrorLines()[0].find(why), std::string::npos) << ErrorLines()[0];
        EXPECT_EQ(CountLog("SECRET-BODY"), 0);
    }
    // None of the refused pictures may go on counting towards the decoded-byte budget.
    EXPECT_EQ(RemoteImage::DecodedBytes(), 0u);
}

TEST_F(RemoteImageTest, TheUnbrokenPictureOfTheBrokenOnesShows) {
    Loader(Url("good.png"), image).Start();
    ASSERT_TRUE(Settles());
    ASSERT_EQ(Shown()->Width, 2);
    // Byte 12 starts the fourth pixel at four bytes each. With the rows stored the other way up,
    // 0x40 would be found here.
    EXPECT_EQ(Shown()->Pixels[4 * 3], 0xa0); // the last pixel's red
    EXPECT_EQ(CountErrors(), 0);
}

TEST_F(RemoteImageTest, APictureIsShrunkToTwiceItsWidgetsSizeOnTheScreen) {
    auto* banner = Widget("banner", 100, 50);
    Loader(Url("largest.png"), banner).Start();
    ASSERT_TRUE(Settles(banner));
    // 4,096 pixels a side, shrunk by 41 to fit 200 x 100.
    EXPECT_EQ(Shown(banner)->Width, 100);
    // The height decides: 4,096 / 100 is 40.96, rounded up to 41, while the width of 200 would
    // need only 21. One factor serves both sides and keeps the shape; 4,096 / 41 is 99.9 and comes
    // out as 100.
    EXPECT_EQ(Shown(banner)->Height, 100);
    EXPECT_EQ(Shown(banner)->Pixels[0], 0);
    EXPECT_EQ(Shown(banner)->Pixels[3], 255);
    // The total counts the shrunk picture, 40,000 bytes, and not the 64 MiB that 4,096 x 4,096
    // pixels would take.
    EXPECT_EQ(RemoteImage::DecodedBytes(), 100u * 100 * 4);
    EXPECT_EQ(CountErrors(), 0);
}

TEST_F(RemoteImageTest, PicturesPastTheBudgetShowTheErrorPlaceholderUntilOthersGo) {
    // Each 2,048-pixel picture fits its widget as it is: 16 MiB, a quarter of the budget.
    std::vector<engine::Image*> banners;
    // Waiting for each picture before starting the next settles which ones get the budget: the
    // first four fill it and the fifth is turned away.
    for (int i = 0; i < 5; ++i) {
        banners.push_back(Widget("banner" + std::to_string(i), 1024, 1024));
        Loader(Url("large.png"), banners.back()).Start();
        ASSERT_TRUE(Settles(banners.back())) << i;
    }
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(Shown(banners[i])->Width, 2048) << i;
    }
    // Four times 2,048 * 2,048 * 4 bytes is exactly the budget, so a picture may fill it to the
    // last byte.
    EXPECT_EQ(RemoteImage::DecodedBytes(), RemoteImage::BUDGET_BYTES);
    EXPECT_EQ(Shown(banners[4]), failed.get());
    ASSERT_EQ(ErrorLines().size(), 1u);
    EXPECT_NE(ErrorLines()[0].find("RemoteImage: " + Url("large.png") + ": not shown"),
              std::string::npos);

    // A widget that goes gives its picture's bytes back.
    engine::Object::Destroy(banners[0]->GetGameObject());
    RunFrames(1);
    EXPECT_EQ(RemoteImage::DecodedBytes(), RemoteImage::BUDGET_BYTES * 3 / 4);
    // The widget that was refused can simply load again: 48 MiB are in use, and another 16 fit.
    Loader(Url("large.png"), banners[4]).Start();
    ASSERT_TRUE(Settles(banners[4]));
    EXPECT_EQ(Shown(banners[4])->Width, 2048);
    // Still the one line from the first refusal; the second attempt adds none.
    EXPECT_EQ(CountErrors(), 1);
}

TEST_F(RemoteImageTest, AtMostAFewPicturesDownloadAtOnce) {
    std::vector<engine::Image*> banners;
    // Two loads more than the limit, all held by the server, so no download can finish and make
    // room for another.
    for (int i = 0; i < RemoteImage::MAX_DOWNLOADS + 2; ++i) {
        banners.push_back(Widget("banner" + std::to_string(i), 10, 10));
        Loader(Url("held.png"), banners.back()).Start();
    }
    ASSERT_TRUE(RunUntil([&] { return Hits("held.png") == RemoteImage::MAX_DOWNLOADS; }, 2000));
    // The count has reached the limit; these extra frames give a surplus request the chance to
    // show itself.
    RunFrames(20);
    EXPECT_EQ(Hits("held.png"), RemoteImage::MAX_DOWNLOADS);
    ReleaseHeld();
    for (auto* banner : banners) {
        ASSERT_TRUE(Settles(banner));
        EXPECT_NE(Shown(banner), failed.get());
    }
    // The loads that had to wait are made up for after the release. Each target makes a request of
    // its own, even though the address is the same.
    EXPECT_EQ(Hits("held.png"), RemoteImage::MAX_DOWNLOADS + 2);
    EXPECT_EQ(CountErrors(), 0);
}

TEST_F(RemoteImageTest, AClosedPortGetsTheErrorPlaceholder) {
    // Port 1 on the local machine normally has no listener, so the connection itself fails and no
    // HTTP status comes back.
    Loader("http://127.0.0.1:1/banner.png", image).Start();
    ASSERT_TRUE(Settles());
    EXPECT_EQ(Shown(), failed.get());
    EXPECT_EQ(CountErrors(), 1);
}

TEST_F(RemoteImageTest, OnlyWebAddressesAreFetched) {
    RemoteImage::SetCacheFolder(CacheFolder());
    // The last address begins with "http" but has another scheme, so comparing only the first
    // letters would let it through. Caching is on for these loads to show that a refused address
    // does not even create the cache folder.
    for (const std::string address :
         {"file:///etc/passwd", "ftp://127.0.0.1/banner.png", "javascript:alert(1)", "",
          "banner.png", "httpx://127.0.0.1/banner.png"}) {
        ClearLog();
        Loader(address, image).SetCached(true).Start();
        // Nothing has run since Start, so the refusal has to happen inside that call.
        EXPECT_EQ(Shown(), failed.get()) << address;
        EXPECT_EQ(CountErrors(), 1) << address;
    }
    // A few frames in which a request sent by mistake could still reach the server.
    RunFrames(3);
    EXPECT_EQ(Hits("banner.png"), 0);
    EXPECT_FALSE(fs::exists(CacheFolder()));
}

TEST_F(RemoteImageTest, ACachedPictureShowsWithinStartWithoutARequest) {
    RemoteImage::SetCacheFolder(CacheFolder());
    Loader(Url("banner.png"), image).SetCached(true).Start();
    ASSERT_TRUE(Settles());
    EXPECT_EQ(Hits("banner.png"), 1);

    const fs::path file = RemoteImage::CacheFile(Url("banner.png"));
    EXPECT_EQ(file.parent_path(), CacheFolder());
    EXPECT_EQ(file.filename().string().size(), 64u); // SHA-256 in hex
    // The cache keeps the bytes as they were received, not the decoded pixels, and the file must
    // be complete by the time the picture shows.
    EXPECT_EQ(ReadFile(file), png);
    // The keyword struct is needed because stat is also the name of the function called below.
    struct stat info {};
    ASSERT_EQ(stat(file.c_str(), &info), 0);
    // The mask drops the file-type bits. What remains must give access to the owner alone: read
    // and write for the file, and search as well for the folder.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(stat(CacheFolder().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    // One entry and no more, so writing the file leaves no temporary one beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(CacheFolder()), fs::directory_iterator()), 1);

    auto* again = MakeScene("again").CreateGameObject("again")->AddComponent<engine::Image>();
    Loader(Url("banner.png"), again).SetCached(true).SetFadeTime(1).Start();
    // No frame runs between Start and this check, so a cached picture has to be read and shown
    // within the call.
    ASSERT_NE(Shown(again), loading.get());
    EXPECT_EQ(Shown(again)->Width, 150);
    EXPECT_FLOAT_EQ(again->Color.a, 0); // and fades in from here
    RunSeconds(1.1);
    EXPECT_FLOAT_EQ(again->Color.a, 1);
    EXPECT_EQ(Hits("banner.png"), 1);
    EXPECT_EQ(CountErrors(), 0);
}

TEST_F(RemoteImageTest, AHalfWrittenCacheFileIsNeverShownButFetchedAgain) {
    RemoteImage::SetCacheFolder(CacheFolder());
    // The test creates the folder itself, since SetCacheFolder alone does not.
    fs::create_directory(CacheFolder());
    const fs::path file = RemoteImage::CacheFile(Url("banner.png"));
    // The temporary stream closes at the end of this statement, so the half picture is on disk
    // before the load looks for it.
    std::ofstream(file, std::ios::binary) << png.substr(0, png.size() / 2);

    Loader(Url("banner.png"), image).SetCached(true).Start();
    // The damaged file is found out within Start, which falls back to the placeholder and a
    // download; the whole picture then replaces the file.
    EXPECT_EQ(Shown(), loading.get());
    ASSERT_TRUE(Settles());
    EXPECT_EQ(Shown()->Width, 150);
    EXPECT_EQ(Hits("banner.png"), 1);
    EXPECT_EQ(ReadFile(file), png);
}

TEST_F(RemoteImageTest, WithTheCacheOffNothingIsWrittenOrRead) {
    RemoteImage::SetCacheFolder(CacheFolder());
    for (const char* scene : {"s0", "s1"}) {
        auto* target = MakeScene(scene).CreateGameObject("banner")->AddComponent<engine::Image>();
        // A folder is set, but without SetCached the load neither looks there nor writes: the
        // second target costs a second request.
        Loader(Url("banner.png"), target).Start();
        EXPECT_EQ(Shown(target), loading.get());
        ASSERT_TRUE(Settles(target));
    }
    EXPECT_EQ(Hits("banner.png"), 2);
    EXPECT_FALSE(fs::exists(CacheFolder()));
}

TEST_F(RemoteImageTest, ATargetDestroyedBeforeTheAnswerIsLeftAloneAndThePictureStillKept) {
    RemoteImage::SetCacheFolder(CacheFolder());
    Loader(Url("held.png"), image).SetCached(true).SetFadeTime(1).Start();
    // The request must have reached the server before the target goes, so that the answer arrives
    // for a target that no longer exists.
    ASSERT_TRUE(RunUntil([&] { return Hits("held.png") == 1; }, 2000));
    // From here on object and image must not be used, so the test watches for the cache file
    // instead of calling Settles.
    engine::Object::Destroy(object);
    RunFrames(1);
    ReleaseHeld();
    const fs::path file = RemoteImage::CacheFile(Url("held.png"));
    ASSERT_TRUE(RunUntil([&] { return fs::exists(file); }, 2000));
    // Two more frames let any work left over from the download run, which must not report an error
    // over the missing target.
    RunFrames(2);
    EXPECT_EQ(CountErrors(), 0);
}

} // namespace
