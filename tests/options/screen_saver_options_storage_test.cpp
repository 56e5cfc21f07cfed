#include "options/screen_saver_options_storage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <type_traits>

#include "platform/random.h"

namespace {

using Bytes = std::vector<uint8_t>;

static_assert(std::is_base_of_v<IDropSystemOptions, IDropSystemOptionsStorage>);
static_assert(std::is_polymorphic_v<IBackgroundOptions> &&
              !std::has_virtual_destructor_v<IBackgroundOptions>);

// The default object as stored: every field of the block's layout, 93 bytes.
const Bytes kDefaultBlock = {
    0x00, 0x04, 0x00, 0x00,  // version 1024
    0x19, 0x00, 0x00, 0x00, 0x78, 0x00, 0x00, 0x00, 0xE4, 0xCB, 0x16, 0x40,  // 25, 120, 3pi/4
    0x04, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00,  // radius 4 + 3
    0x01, 0x00, 0x02, 0x00, 0x00, 0x00, 0x1E, 0x00, 0x00, 0x00,  // desktop, no restart, 2:30
    0x20, 0x03, 0x00, 0x00, 0x80, 0x02, 0x00, 0x00, 0x20, 0x00, 0x00, 0x00, 0x50, 0x00, 0x00,
    0x00,                                            // 800 x 640, 32 bits, 80 Hz
    0x00, 0x00, 0x00, 0x00,                          // no pictures
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // given order, index 0
    0x1E, 0x00, 0x00, 0x00, 0x01,                    // speed 30, gradual
    0x01, 0xFF, 0xFF, 0xFF, 0x00, 0x01, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00, 0x08, 0x00,
    0x00, 0x00,                                            // lightning
    0x01, 0xCD, 0xCC, 0x4C, 0x3F, 0xCD, 0xCC, 0x4C, 0x3F,  // sound on, 0.8, 0.8
};

Bytes BlockOf(const ScreenSaverOptionsStorage& options) {
  MemoryStream out;
  options.Write(out);
  return out.Bytes();
}

ScreenSaverOptionsStorage Read(Bytes bytes) {
  MemoryStream in(std::move(bytes));
  return ScreenSaverOptionsStorage(in);
}

// Every member away from its default.
ScreenSaverOptionsStorage Custom() {
  ScreenSaverOptionsStorage o;
  o.SetDensity(50);
  o.SetWindForce(-7);
  o.SetWindDirection(0.5f);
  o.SetMinDropRadius(9);
  o.SetDropRadiusSpread(-2);
  o.SetUseDesktopMode(false);
  o.SetRestartEnabled(true);
  o.SetRestartMinutes(30);
  o.SetRestartSeconds(59);
  o.SetDisplayMode(1920, 1080, 16, 60);
  o.SetPictures({"/home/u/a.jpg", "", "/tmp/\xE9t\xE9.bmp"});
  o.SetPictureOrder(PictureOrder::kRandom);
  o.SetPictureIndex(7);  // beyond the list
  o.SetSpeed(10);
  o.SetDensityGradual(false);
  o.SetLightningEnabled(false);
  o.SetLightningColor(0x00123456);
  o.SetRandomColor(0);
  o.SetMinStrikeDelay(30);
  o.SetStrikeDelaySpread(-29);
  o.SetSoundEnabled(false);
  o.SetRainVolume(0.25f);
  o.SetLightningVolume(1.0f);
  return o;
}

Bytes WithVersion(Bytes block, int32_t version) {
  for (int i = 0; i < 4; ++i) block[i] = static_cast<uint8_t>(static_cast<uint32_t>(version) >> (8 * i));
  return block;
}

TEST(OptionsBlockTest, DefaultObjectWritesTheExactLayout) {
  EXPECT_EQ(BlockOf(ScreenSaverOptionsStorage()), kDefaultBlock);
  EXPECT_EQ(Read(kDefaultBlock), ScreenSaverOptionsStorage());
  // Each picture adds its length field and its bytes, nothing else.
  EXPECT_EQ(BlockOf(Custom()).size(), 93u + (4 + 13) + 4 + (4 + 12));
}

TEST(OptionsBlockTest, RoundTripGivesBackEveryMember) {
  ScreenSaverOptionsStorage custom = Custom();
  ScreenSaverOptionsStorage back = Read(BlockOf(custom));
  EXPECT_EQ(back, custom);
  EXPECT_EQ(back.GetPictures()[1], "");
  EXPECT_EQ(back.GetPictureIndex(), 7);
}

// Older blocks load the groups they have; the groups they lack keep their defaults.
TEST(OptionsBlockTest, VersionsDecideWhichGroupsAreRead) {
  const Bytes custom = BlockOf(Custom());
  ScreenSaverOptionsStorage expected256 = Custom();  // fixed part only
  expected256.SetPictures({});
  expected256.SetPictureOrder(0);
  expected256.SetPictureIndex(0);
  expected256.SetSpeed(30);
  expected256.SetDensityGradual(true);
  ScreenSaverOptionsStorage expected768 = Custom();  // all but group D
  ScreenSaverOptionsStorage defaults;
  auto lightningDefaults = [&](ScreenSaverOptionsStorage& o) {
    o.SetLightningEnabled(true);
    o.SetLightningColor(0xFFFFFF);
    o.SetRandomColor(1);
    o.SetMinStrikeDelay(5);
    o.SetStrikeDelaySpread(8);
  };
  auto soundDefaults = [&](ScreenSaverOptionsStorage& o) {
    o.SetSoundEnabled(true);
    o.SetRainVolume(0.8f);
    o.SetLightningVolume(0.8f);
  };
  lightningDefaults(expected256);
  soundDefaults(expected256);
  soundDefaults(expected768);
  ScreenSaverOptionsStorage expected512 = expected768;
  lightningDefaults(expected512);

  struct Case {
    int32_t version;
    const ScreenSaverOptionsStorage& expected;
  };
  const Case cases[] = {
      {256, expected256}, {-1024, expected256}, {511, expected256}, {512, expected512},
      {767, expected512}, {768, expected768},   {1023, expected768}, {1024, Custom()},
      {5000, Custom()},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Read(WithVersion(custom, c.version)), c.expected) << c.version;
  }
  // A version 256 block holding only its fixed part.
  Bytes fixedOnly(custom.begin(), custom.begin() + 50);
  EXPECT_EQ(Read(WithVersion(fixedOnly, 256)), expected256);
}

TEST(OptionsBlockTest, ShortStreamsKeepTheDefaultsOfWhatTheyLack) {
  EXPECT_EQ(Read({}), ScreenSaverOptionsStorage());
  EXPECT_EQ(Read({0x00, 0x04}), ScreenSaverOptionsStorage());
  // Cut inside the wind force: density is read, the torn field and all after it are defaults.
  Bytes cut = BlockOf(Custom());
  cut.resize(10);
  ScreenSaverOptionsStorage expected;
  expected.SetDensity(50);
  EXPECT_EQ(Read(cut), expected);
  // Every cut of the block reads without fault and never invents a picture.
  const Bytes full = BlockOf(Custom());
  for (size_t length = 0; length <= full.size(); ++length) {
    ScreenSaverOptionsStorage partial = Read(Bytes(full.begin(), full.begin() + length));
    EXPECT_LE(partial.GetPictures().size(), 3u);
    for (const std::string& path : partial.GetPictures()) {
      EXPECT_TRUE(path == "/home/u/a.jpg" || path.empty() || path == "/tmp/\xE9t\xE9.bmp");
    }
  }
}

// Counts and lengths come from a file anyone can edit: they never size an allocation and never
// move a read past the end.
TEST(OptionsBlockTest, HostileCountsAreNotTrusted) {
  auto blockWithList = [](std::initializer_list<int32_t> listWords, size_t padTo) {
    MemoryStream out;
    Bytes fixed(kDefaultBlock.begin(), kDefaultBlock.begin() + 50);
    out.Write(fixed.data(), fixed.size());
    for (int32_t word : listWords) out.WriteInt32(word);
    Bytes bytes = out.Bytes();
    bytes.resize(std::max(bytes.size(), padTo), 0);
    return bytes;
  };
  struct Case {
    const char* name;
    Bytes block;
    size_t pictures;
  };
  const Case cases[] = {
      {"huge count", blockWithList({2147483647}, 100), 11},  // 46 bytes left: eleven empty paths
      {"huge count, huge length", blockWithList({2147483647, 2147483647}, 100), 0},
      {"length one past the end", blockWithList({1, 47}, 100), 0},
      {"negative length", blockWithList({3, -1}, 100), 0},
      {"negative count", blockWithList({-5}, 100), 0},
      {"length exactly the rest", blockWithList({1, 42}, 100), 1},
  };
  for (const Case& c : cases) {
    ScreenSaverOptionsStorage o = Read(c.block);
    EXPECT_EQ(o.GetPictures().size(), c.pictures) << c.name;
    EXPECT_EQ(o.GetDensity(), 25) << c.name;  // the fixed part was read
  }
  // After a refused length nothing more is read: order, index, speed keep their defaults.
  ScreenSaverOptionsStorage refused = Read(blockWithList({1, 47}, 100));
  EXPECT_EQ(refused.GetSpeed(), 30);
  EXPECT_EQ(refused.GetPictureIndex(), 0);
  // A negative count is an empty list; the fields after it are read.
  Bytes negative = blockWithList({-5, 1, 2, 44}, 0);
  negative.push_back(0);
  ScreenSaverOptionsStorage o = Read(negative);
  EXPECT_EQ(o.GetPictureOrder(), 1);
  EXPECT_EQ(o.GetPictureIndex(), 2);
  EXPECT_EQ(o.GetSpeed(), 44);
  EXPECT_FALSE(o.IsDensityGradual());
}

TEST(NextPictureTest, GivenOrderCyclesAndWraps) {
  struct Case {
    size_t pictures;
    int32_t startIndex;
    std::vector<std::pair<int, int32_t>> picksAndIndices;
  };
  const Case cases[] = {
      {3, 0, {{0, 1}, {1, 2}, {2, 3}, {0, 1}, {1, 2}}},
      {2, 5, {{0, 1}, {1, 2}, {0, 1}}},
      {2, -1, {{0, 1}}},  // a negative index counts as out of range
      {1, 0, {{0, 1}, {0, 1}}},
  };
  for (const Case& c : cases) {
    ScreenSaverOptionsStorage o;
    PictureList list;
    for (size_t i = 0; i < c.pictures; ++i) list.push_back("p" + std::to_string(i));
    o.SetPictures(list);
    o.SetPictureIndex(c.startIndex);
    for (auto [pick, index] : c.picksAndIndices) {
      EXPECT_EQ(o.NextPicture(), "p" + std::to_string(pick)) << c.pictures << "/" << c.startIndex;
      EXPECT_EQ(o.GetPictureIndex(), index);
    }
  }
}

TEST(NextPictureTest, RandomOrderShowsTheStoredPickFirst) {
  ScreenSaverOptionsStorage o;
  o.SetPictures({"p0", "p1", "p2", "p3", "p4"});
  o.SetPictureOrder(PictureOrder::kRandom);
  Random::Seed(1234);
  std::vector<int> draws;
  for (int i = 0; i < 20; ++i) draws.push_back(Random::Next() % 5);
  Random::Seed(1234);
  EXPECT_EQ(o.NextPicture(), "p0");  // the index stored by the previous start
  for (int draw : draws) {
    EXPECT_EQ(o.GetPictureIndex(), draw);
    EXPECT_EQ(o.NextPicture(), "p" + std::to_string(draw));
  }
  // An index outside the list replaces the draw with the first picture and index 1.
  o.SetPictureIndex(9);
  EXPECT_EQ(o.NextPicture(), "p0");
  EXPECT_EQ(o.GetPictureIndex(), 1);
}

TEST(NextPictureTest, EmptyListGivesAnEmptyPathInsteadOfReadingPastTheList) {
  for (int32_t order : {PictureOrder::kGiven, PictureOrder::kRandom}) {
    ScreenSaverOptionsStorage o;
    o.SetPictureOrder(order);
    EXPECT_EQ(o.NextPicture(), "");
    EXPECT_EQ(o.GetPictureIndex(), 1);
  }
}

TEST(OptionsTest, WindComponents) {
  const double pi = ScreenSaverOptionsStorage::kPi;
  struct Case {
    float direction;
    int32_t force;
    int32_t windX, windY;
  };
  const Case cases[] = {
      {static_cast<float>(pi * 0.75), 120, 84, 84},  // the defaults
      // float cos(pi/2) is not 0, yet no wind; sin is just below 1, so 149
      {static_cast<float>(pi / 2), 150, 0, 149},
      {static_cast<float>(pi / 18), 0, 0, 0},
      {static_cast<float>(pi / 18), 150, -147, 26},  // truncated towards zero, not floored
      {static_cast<float>(pi * 17 / 18), 150, 147, 26},
      {static_cast<float>(pi * 0.75), -120, -84, -84},
  };
  for (const Case& c : cases) {
    ScreenSaverOptionsStorage o;
    o.SetWindDirection(c.direction);
    o.SetWindForce(c.force);
    EXPECT_EQ(o.GetWindX(), c.windX) << c.direction << " " << c.force;
    EXPECT_EQ(o.GetWindY(), c.windY) << c.direction << " " << c.force;
  }
}

// A damaged file can hold any force and any float as the direction; the components stay
// defined: held to int32 when the force is extreme, from the default direction when the
// stored one is no angle.
TEST(OptionsTest, WindComponentsFromDamagedValues) {
  constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  struct Case {
    float direction;
    int32_t force;
    int32_t windX, windY;
  };
  const Case cases[] = {
      {0.0f, kMin, kMax, 0},  // 2^31 does not fit
      {0.0f, kMax, -kMax, 0},
      {0.0f, -kMax, kMax, 0},
  };
  for (const Case& c : cases) {
    ScreenSaverOptionsStorage o;
    o.SetWindDirection(c.direction);
    o.SetWindForce(c.force);
    EXPECT_EQ(o.GetWindX(), c.windX) << c.force;
    EXPECT_EQ(o.GetWindY(), c.windY) << c.force;
  }

  const float notAngles[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                             -std::numeric_limits<float>::infinity()};
  for (const float direction : notAngles) {
    for (const int32_t force : {120, kMax, kMin, -1}) {
      ScreenSaverOptionsStorage damaged, fromDefault;
      damaged.SetWindDirection(direction);
      damaged.SetWindForce(force);
      fromDefault.SetWindForce(force);
      EXPECT_EQ(damaged.GetWindX(), fromDefault.GetWindX()) << direction << " " << force;
      EXPECT_EQ(damaged.GetWindY(), fromDefault.GetWindY()) << direction << " " << force;
      EXPECT_TRUE(std::isnan(damaged.GetWindDirection()) || std::isinf(damaged.GetWindDirection()))
          << "the stored value is kept as read";
    }
  }
  ScreenSaverOptionsStorage defaults;
  defaults.SetWindDirection(std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(defaults.GetWindX(), 84);
  EXPECT_EQ(defaults.GetWindY(), 84);
}

TEST(OptionsTest, DefaultsAndRangesThroughTheInterfaces) {
  ScreenSaverOptionsStorage o;
  IDropSystemOptionsStorage& rain = o;
  EXPECT_EQ(rain.GetDensity(), 25);
  EXPECT_EQ(rain.GetMinDropRadius() + rain.GetDropRadiusSpread(), 7);
  EXPECT_TRUE(rain.IsDensityGradual());
  EXPECT_EQ(rain.GetSpeed(), 30);
  EXPECT_DOUBLE_EQ(rain.GetMinWindDirection(), 3.14159265359 * 0.05555555555555556);
  EXPECT_DOUBLE_EQ(rain.GetMaxWindDirection(), 3.14159265359 * 0.9444444444444445);
  EXPECT_EQ(rain.GetLargestDropRadius(), 10);

  IDisplayOptionsStorage& display = o;
  int32_t w, h, bpp, hz;
  display.GetDisplayMode(w, h, bpp, hz);
  EXPECT_EQ(std::vector<int32_t>({w, h, bpp, hz}), std::vector<int32_t>({800, 640, 32, 80}));
  EXPECT_TRUE(display.UseDesktopMode());
  EXPECT_FALSE(display.IsRestartEnabled());
  display.GetRestartSecondsRange(w, h);
  EXPECT_EQ(std::make_pair(w, h), std::make_pair(0, 59));

  ILightningOptionsStorage& lightning = o;
  EXPECT_EQ(lightning.GetLightningColor(), 0xFFFFFF);
  EXPECT_EQ(lightning.GetMinStrikeDelay() + lightning.GetStrikeDelaySpread(), 13);
  EXPECT_EQ(lightning.UseRandomColor(), 1);

  ISoundOptionsStorage& sound = o;
  EXPECT_FLOAT_EQ(sound.GetRainVolume(), 0.8f);
  EXPECT_FLOAT_EQ(sound.GetMaxVolume(), 1.0f);

  // Setters store what they are given, out of range or not.
  rain.SetDensity(999);
  EXPECT_EQ(o.GetDensity(), 999);
  IBackgroundOptionsStorage& background = o;
  background.SetPictures({"a", "b"});
  background.SetPictures(background.GetPictures());  // assigning the list to itself
  EXPECT_EQ(background.GetPictures(), PictureList({"a", "b"}));
}

}  // namespace
