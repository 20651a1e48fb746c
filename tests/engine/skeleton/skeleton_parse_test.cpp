// Skeleton files: what the parser refuses, and the poses it produces.
#include <cmath>
#include <functional>

#include <gtest/gtest.h>

#include "engine/skeleton.h"
#include "skel_fixture.h"

namespace {

using eng::SkeletonData;
using eng::skel::parse;
using Json = nlohmann::ordered_json;

// Pictures without a GL context: only "white.png" (4 × 4) exists.
bool fake_pictures(const std::string& rel, eng::SpriteId* out, int* w, int* h) {
  // Returning false leaves the three outputs untouched; the "missing_picture" case below takes
  // this path by asking for "gone.png".
  if (rel != "white.png") return false;
  *out = eng::SpriteId{7};
  *w = *h = 4;
  return true;
}

// Dumps the edited JSON and parses the text again, so changes made in a test go through the real
// parser. ordered_json keeps the key order, which the file-order test depends on. A fatal ASSERT
// cannot be used in a function that returns a value, so a failed parse comes back as null, and
// callers need their own ASSERT_TRUE before they dereference.
std::shared_ptr<SkeletonData> parse_rig(const Json& j = skeltest::rig_json()) {
  std::string err;
  auto d = parse(j.dump(), "rig.json", fake_pictures, &err);
  EXPECT_TRUE(d) << err;
  return d;
}

// One edit that turns the valid rig into a refused one. The name in "what" also becomes the test's
// name, so it must be unique and hold just letters, digits and underscores.
struct Refusal {
  const char* what;
  std::function<void(Json&)> change;  // applied to the rig
  const char* message;                // part of the expected message
};

// Found by GoogleTest through the parameter's namespace; without it a failure would show the raw
// bytes of the struct.
void PrintTo(const Refusal& r, std::ostream* os) { *os << r.what; }

// Needs no GL context, since pictures come from fake_pictures, so it does not derive from GfxTest.
class Refuses : public ::testing::TestWithParam<Refusal> {};

TEST_P(Refuses, WithMessageNamingFileAndFault) {
  Json j = skeltest::rig_json();
  GetParam().change(j);
  std::string err;
  auto d = parse(j.dump(), "rig.json", fake_pictures, &err);
  EXPECT_FALSE(d);
  // rfind with position 0 can match nowhere but at the start, so 0 means the message begins with
  // the file name, and npos means it does not.
  EXPECT_EQ(err.rfind("rig.json: ", 0), 0u) << err;
  EXPECT_NE(err.find(GetParam().message), std::string::npos) << err;
}

// Each edit is made on a fresh rig, so exactly one thing is wrong per case. The swap in
// "child_before_parent" gives the order root, hand, arm: the parent exists but comes later, and
// that needs a message of its own instead of "unknown parent". "key_unknown_attachment" replaces
// the null of the second key, a value that is valid there. The two long durations cover a number
// far outside the integer range and an ordinary integer that is still over the limit.
INSTANTIATE_TEST_SUITE_P(
    Loader, Refuses,
    ::testing::Values(
        Refusal{"wrong_format", [](Json& j) { j["format"] = "other-skeleton"; }, "format"},
        Refusal{"wrong_version", [](Json& j) { j["version"] = 2; }, "version 2"},
        Refusal{"missing_bones", [](Json& j) { j.erase("bones"); }, "missing field \"bones\""},
        Refusal{"unknown_parent", [](Json& j) { j["bones"][2]["parent"] = "leg"; }, "unknown parent \"leg\""},
        Refusal{"child_before_parent", [](Json& j) { std::swap(j["bones"][1], j["bones"][2]); },
                "parent \"arm\" comes after its child"},
        Refusal{"slot_unknown_bone", [](Json& j) { j["slots"][0]["bone"] = "tail"; }, "unknown bone \"tail\""},
        Refusal{"slot_unknown_attachment", [](Json& j) { j["slots"][1]["attachment"] = "hat"; },
                "unknown attachment \"hat\""},
        Refusal{"key_unknown_attachment",
                [](Json& j) { j["animations"]["blink"]["slots"]["body"]["attachment"][1]["name"] = "hat"; },
                "unknown attachment \"hat\""},
        Refusal{"timeline_unknown_bone", [](Json& j) { j["animations"]["wave"]["bones"]["tail"] = Json::object(); },
                "unknown bone \"tail\""},
        Refusal{"missing_picture", [](Json& j) { j["attachments"]["dot"]["image"] = "gone.png"; },
                "picture \"gone.png\" cannot be read"},
        Refusal{"bad_colour", [](Json& j) { j["slots"][1]["color"] = "fffff"; }, "colour"},
        Refusal{"wrong_type", [](Json& j) { j["bones"][1]["x"] = "ten"; }, "expected a number"},
        Refusal{"reserved_name", [](Json& j) { j["animations"]["__setup"] = {{"duration", 1}}; }, "reserved"},
        Refusal{"no_duration", [](Json& j) { j["animations"]["wave"].erase("duration"); }, "duration"},
        // A duration no animation has (a damaged file) would keep its waiter forever.
        Refusal{"absurd_duration", [](Json& j) { j["animations"]["wave"]["duration"] = 1e300; }, "more than the limit"},
        Refusal{"hour_long_duration", [](Json& j) { j["animations"]["wave"]["duration"] = 216000; },
                "more than the limit"}),
    [](const auto& info) { return std::string(info.param.what); });

// The text breaks off after a comma, so it fails as JSON before any field can be checked. The file
// name must lead this message too.
TEST(SkeletonParse, RefusesTextThatIsNotJson) {
  std::string err;
  EXPECT_FALSE(parse("{\"format\": \"dino-skeleton\", ", "broken.json", fake_pictures, &err));
  EXPECT_EQ(err.rfind("broken.json: not valid JSON", 0), 0u) << err;
}

// With its width and height erased, "dot" must take the 4 × 4 reported by fake_pictures instead of
// the 2 × 2 written in the rig.
TEST(SkeletonParse, KeepsFileOrderAndTakesPictureSizeByDefault) {
  Json j = skeltest::rig_json();
  j["attachments"]["dot"].erase("width");
  j["attachments"]["dot"].erase("height");
  auto d = parse_rig(j);
  ASSERT_TRUE(d);
  ASSERT_EQ(d->animations.size(), 2u);
  EXPECT_EQ(d->animations[0].name, "wave");  // the default animation
  EXPECT_EQ(d->animations[1].name, "blink");
  const auto& dot = d->attachments[static_cast<size_t>(d->find_attachment("dot"))];
  EXPECT_EQ(dot.width, 4);
  EXPECT_EQ(dot.height, 4);
  // "__setup" is not one of the two animations in the list, yet the lookup finds it. The parser
  // refuses a file animation of that name, so the two cannot clash.
  EXPECT_EQ(d->find_animation("__setup"), SkeletonData::kSetup);
}

// World position of the hand bone (skeleton space) through the two-level
// chain root -> arm -> hand.
TEST(SkeletonPose, BoneChainFollowsRotationTimeline) {
  auto d = parse_rig();
  ASSERT_TRUE(d);
  int hand = d->find_bone("hand");
  // The y axis points down, so an arm turned 90° puts the hand at y = -5. The timeline's angle is
  // added to the arm's own 90°: at frame 5 it is halfway from 0 to 90, which makes 135° in all,
  // and the hand lies at 10 + 5·cos 135° = 6.46 and -5·sin 135° = -3.54.
  struct Case {
    int anim;
    double frame, x, y;
  } cases[] = {
      {SkeletonData::kSetup, 0, 10, -5},  // arm turned 90°: the hand is above it
      {0, 0, 10, -5},
      {0, 5, 10 - 5 * std::sqrt(0.5), -5 * std::sqrt(0.5)},  // arm at 135°
      {0, 10, 5, 0},                                          // arm at 180°
      {0, 25, 5, 0},                                          // after the last key: held
      {0, -3, 10, -5},                                        // before the first key: held
  };
  for (const auto& c : cases) {
    auto p = eng::skel::pose_at(*d, c.anim, c.frame);
    // The translation part of a bone's matrix is the bone's own origin, which is what the cases
    // list.
    const auto& m = p.bones[static_cast<size_t>(hand)];
    EXPECT_NEAR(m.tx, c.x, 1e-9) << "frame " << c.frame;
    EXPECT_NEAR(m.ty, c.y, 1e-9) << "frame " << c.frame;
  }
}

// Alpha runs in a straight line from 1 to 0 over four frames, so frame 1 gives 0.75. An attachment
// key holds until the next one is reached: 1.999 still shows the box, and exactly 2 takes the null
// key, which reads as -1.
TEST(SkeletonPose, SlotColourInterpolatesAndAttachmentSteps) {
  auto d = parse_rig();
  ASSERT_TRUE(d);
  int blink = d->find_animation("blink"), body = d->find_slot("body"), box = d->find_attachment("box");
  struct Case {
    double frame, alpha;
    int attachment;
  } cases[] = {{0, 1, box}, {1, 0.75, box}, {1.999, 1 - 1.999 / 4, box}, {2, 0.5, -1}, {4, 0, -1}};
  for (const auto& c : cases) {
    auto p = eng::skel::pose_at(*d, blink, c.frame);
    EXPECT_NEAR(p.slots[static_cast<size_t>(body)].color.a, c.alpha, 1e-9) << "frame " << c.frame;
    EXPECT_EQ(p.slots[static_cast<size_t>(body)].attachment, c.attachment) << "frame " << c.frame;
  }
}

TEST(SkeletonPose, RegionCornersFollowBoneAndAttachment) {
  Json j = skeltest::rig_json();
  // Replaces the whole attachment. The offset, the turn and the unequal sides make a swapped axis
  // or a wrong order of transforms show up in the corners.
  j["attachments"]["dot"] = {{"image", "white.png"}, {"x", 2}, {"rotation", 90}, {"width", 4}, {"height", 2}};
  auto d = parse_rig(j);
  ASSERT_TRUE(d);
  auto p = eng::skel::pose_at(*d, SkeletonData::kSetup, 0);
  std::array<eng::Vec2, 4> q;
  // Corner 0 is the picture's top-left and corner 2 its bottom-right. The placement moves the
  // region's centre to (110, 43). Half the size is 2 by 1, and the half turn flips both signs, so
  // the top-left lands at (110 + 2, 43 + 1) and the bottom-right at (110 - 2, 43 - 1).
  ASSERT_TRUE(eng::skel::slot_quad(*d, p, d->find_slot("tip"), eng::Affine::translate(100, 50), &q));
  // Hand at (10, -5), its x axis up; the region's centre 2 px further up at
  // (10, -7), turned 180° in all, so the picture's top-left is at its
  // bottom-right: 4 wide, 2 tall.
  EXPECT_NEAR(q[0].x, 112, 1e-9);  // picture's top-left
  EXPECT_NEAR(q[0].y, 44, 1e-9);
  EXPECT_NEAR(q[2].x, 108, 1e-9);  // picture's bottom-right
  EXPECT_NEAR(q[2].y, 42, 1e-9);
}

}  // namespace
