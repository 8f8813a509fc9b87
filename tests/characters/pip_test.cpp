/*
 * Checks the Pip and PipBiped figures by putting them in a Scene3D, moving them and measuring the
 * nodes that result. The idle tests advance the scene's clock with step(), while the walk tests
 * set a phase through pose_walk() and need no clock. Joining the scene comes first in nearly every
 * test, because the settings table is read and the parts are built at that moment. The hooks
 * supply a table and a constant random number, so expected values can be worked out by hand from
 * the default settings. Small helpers gather colours, poses and heights from the node tree for the
 * tests to compare.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "characters/pip.h"
#include "characters/pip_biped.h"
#include "engine/core/log.h"

namespace zint {
namespace {

using scene3d::MeshInstance3D;
using scene3d::Node3D;
using scene3d::Scene3D;
using scene3d::Transform3;
using scene3d::Vec3;

constexpr double PI = std::numbers::pi;
// One whole stride in the units of pose_walk(), so a phase p between 0 and 1 is passed as TAU * p.
constexpr double TAU = 2 * std::numbers::pi;

// A body whose table and blink delays come from the test.
Pip::Hooks hooks(io::ReadResult table, double random = 0.5) {
  // Both lambdas capture by value, so the hooks stay valid after this function's arguments are
  // gone. The table is returned whatever path is asked for, and every draw gives the same number.
  return {[table](std::string_view) { return table; }, [random] { return random; }};
}
io::ReadResult file(std::string text) { return {io::ReadStatus::Ok, std::move(text)}; }
io::ReadResult missing() { return {io::ReadStatus::Missing, {}}; }

// The scene takes ownership, and the returned pointer is good only while that scene lives. Calling
// place<Pip> with a PipBiped converts it to its base, which lets one test body run over both
// figures.
template <class T = Pip>
T* place(Scene3D& scene, std::unique_ptr<T> body) {
  return scene.add(std::move(body));
}

// ---- the spotted sphere

TEST(SpottedSphere, TriangleCountsSkipThePoleRows) {
  // The expected count is 2 * segments * (rings - 1): the rows touching the two poles have one
  // triangle per segment, the others two. For 64 x 44 that is 2 * 64 * 43 = 5504.
  const struct {
    int segments, rings;
    std::size_t triangles;
  } cases[] = {{3, 2, 6}, {6, 4, 36}, {64, 44, 5504}, {48, 34, 3168}, {56, 40, 4368}};
  for (const auto& c : cases) {
    const scene3d::Mesh m = make_spotted_sphere(c.segments, c.rings, {});
    EXPECT_EQ(m.triangle_count(), c.triangles) << c.segments << "x" << c.rings;
    for (const Vec3& n : m.normals) EXPECT_NEAR(n.length(), 1.0, 1e-9);
  }
}

// The colour of the triangle whose centre lies nearest to direction d.
Color colour_toward(const scene3d::Mesh& m, Vec3 d) {
  // With d and the centres both of unit length, the dot product is the cosine of the angle between
  // them, so the largest one marks the nearest triangle. Starting best at -2, below any cosine,
  // lets the first triangle always count.
  d = d.normalized();
  double best = -2;
  Color c;
  for (std::size_t t = 0; t < m.triangles.size(); t += 3) {
    // Normalizing makes dividing the sum of the corners by three unnecessary.
    const Vec3 centre =
        (m.positions[m.triangles[t]] + m.positions[m.triangles[t + 1]] + m.positions[m.triangles[t + 2]]).normalized();
    if (centre.dot(d) > best) {
      best = centre.dot(d);
      // The first corner's colour stands for the whole triangle.
      c = m.colors[m.triangles[t]];
    }
  }
  return c;
}

TEST(SpottedSphere, SpotsAreInkWhereTheyPointAndCreamElsewhere) {
  Scene3D scene;
  Pip* pip = place(scene, std::make_unique<Pip>(hooks(missing())));
  const auto* body = dynamic_cast<MeshInstance3D*>(pip->body());
  const auto* head = dynamic_cast<MeshInstance3D*>(pip->head());
  ASSERT_TRUE(body && head);
  // 5504 is the count of the 64 x 44 case above, so this pins the resolution the body is built
  // with.
  EXPECT_EQ(body->mesh->triangle_count(), 5504u);
  EXPECT_TRUE(body->material->use_vertex_colors);
  // Directions are taken from each part's own centre, before any node transform. The two mirrored
  // head rows show that its spot is on the negative x side alone.
  const struct {
    const MeshInstance3D* part;
    Vec3 toward;
    Color want;
  } cases[] = {
      {body, {0, 1, 0.25}, pip_palette::INK},    {body, {1, -0.1, 0.05}, pip_palette::INK},
      {body, {-1, -0.1, 0.05}, pip_palette::INK}, {body, {0, 0, -1}, pip_palette::CREAM},
      {body, {0, -1, 0}, pip_palette::CREAM},     {body, {0, 0, 1}, pip_palette::CREAM},
      {head, {-0.85, 0.55, -0.3}, pip_palette::INK}, {head, {0.85, 0.55, -0.3}, pip_palette::CREAM},
      {head, {0, 0, -1}, pip_palette::CREAM},
  };
  for (const auto& c : cases)
    EXPECT_EQ(colour_toward(*c.part->mesh, c.toward), c.want) << c.toward.x << "," << c.toward.y << "," << c.toward.z;
}

// ---- the idle settings from the heroes table

TEST(PipAnimation, TableOverridesKeyByKeyAndBadValuesKeepTheirDefaults) {
  // The row for "bob" comes first with a breath_speed of 9, so a reader that took the first row,
  // or mixed rows, would give a wrong value in the cases below.
  const auto with = [](std::string anim) {
    return file(R"({"heroes":[{"id":"bob","animation":{"breath_speed":9}},{"id":"pip","animation":)" + anim + "}]}");
  };
  PipAnimation only_breath = DEFAULT_ANIMATION;
  only_breath.breath_speed = 2.5;
  // Delays given as 7 and 4 are kept but exchanged, giving 4 and 7, rather than dropped for the
  // defaults.
  PipAnimation swapped = DEFAULT_ANIMATION;
  swapped.blink_min_delay = 4;
  swapped.blink_max_delay = 7;
  // Filled by position, so the order of the fields matters here. Eight different numbers make a
  // key that lands in the wrong field show up.
  PipAnimation all{1, 2, 3, 4, 5, 6, 7, 8};
  const struct {
    const char* name;
    io::ReadResult table;
    PipAnimation want;
    const char* logged;  // a line that must appear, or null for silence
  } cases[] = {
      {"no file", missing(), DEFAULT_ANIMATION, "missing"},
      {"unreadable", {io::ReadStatus::Unreadable, {}}, DEFAULT_ANIMATION, "unreadable"},
      {"broken JSON", file(R"({"heroes":[)"), DEFAULT_ANIMATION, "not a JSON object"},
      {"not an object", file("[1, 2]"), DEFAULT_ANIMATION, "not a JSON object"},
      {"no pip row", file(R"({"heroes":[{"id":"bob"}]})"), DEFAULT_ANIMATION, nullptr},
      {"no animation", file(R"({"heroes":[{"id":"pip"}]})"), DEFAULT_ANIMATION, nullptr},
      {"animation not an object", with("[1]"), DEFAULT_ANIMATION, "not an object"},
      {"breath_speed alone", with(R"({"breath_speed":2.5})"), only_breath, nullptr},
      {"a non-number", with(R"({"breath_speed":"fast"})"), DEFAULT_ANIMATION, "\"breath_speed\" is not a finite"},
      {"null", with(R"({"tail_sway_amount":null})"), DEFAULT_ANIMATION, "\"tail_sway_amount\" is not a finite"},
      {"zero duration", with(R"({"blink_duration":0})"), DEFAULT_ANIMATION, "not above 0"},
      {"negative duration", with(R"({"blink_duration":-1})"), DEFAULT_ANIMATION, "not above 0"},
      {"min above max", with(R"({"blink_min_delay":7,"blink_max_delay":4})"), swapped, "swapped"},
      {"every key", with(R"({"breath_speed":1,"breath_amount":2,"tail_sway_speed":3,"tail_sway_amount":4,
          "bell_pulse_speed":5,"blink_min_delay":6,"blink_max_delay":7,"blink_duration":8,"unknown":1})"),
       all, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh capture for each case keeps one case's log lines out of the next one's count.
    log::Capture cap;
    EXPECT_EQ(animation_from_table(c.table), c.want);
    if (c.logged) {
      EXPECT_TRUE(cap.contains(c.logged)) << cap.text();
      // Counting line ends catches a bad value that is reported twice, which contains() alone
      // would let through.
      EXPECT_EQ(cap.count("\n"), 1) << cap.text();  // one line
    } else {
      EXPECT_EQ(cap.text(), "");
    }
  }
}

TEST(PipAnimation, ReadWhenTheBodyJoinsTheScene) {
  std::string asked;
  Pip::Hooks h;
  // Records the path asked for, so the test can tell both that the read happened and which file it
  // wanted. The string is declared before the scene, so it outlives the hook that refers to it.
  h.read_package = [&asked](std::string_view rel) {
    asked = rel;
    return file(R"({"heroes":[{"id":"pip","animation":{"breath_speed":3}}]})");
  };
  auto pip = std::make_unique<Pip>(h);
  EXPECT_EQ(pip->animation, DEFAULT_ANIMATION);
  EXPECT_EQ(pip->body(), nullptr);  // nothing built before it joins
  Scene3D scene;
  Pip* p = place(scene, std::move(pip));
  EXPECT_EQ(asked, "data/heroes.json");
  EXPECT_EQ(p->animation.breath_speed, 3.0);
  // The body now breathes at that speed: the top of the wave at pi / 6 s.
  scene.step(PI / 6);
  // The table names only the speed, so the breath amount is still the default 0.018: at 3 * pi / 6
  // = pi / 2 the sine is 1 and the rest height 0.92 is stretched by 1.018.
  EXPECT_NEAR(p->body()->scale.y, 0.92 * 1.018, 1e-12);
}

// ---- the idle

TEST(PipIdle, PeriodicValuesAtKnownTimes) {
  // Each time puts one wave at an extreme: the breath (speed 1.8) at its top, then the tail's roll
  // (1.4), then the bell (2.4) at its top and at its bottom, where red is 0.42 - 0.12 = 0.30. The
  // head follows the breath with a phase lead of 0.4, so at the breath's top its sine becomes
  // cos(0.4).
  const struct {
    double t;
    double body_y, head_y, tail_roll, tail_pitch;
    double bell_r, bell_g;
  } cases[] = {
      {PI / (2 * 1.8), 0.92 * 1.018, 1.28 + 0.012 * std::cos(0.4), 0.16 * std::sin(1.4 * PI / 3.6),
       0.05 * std::sin(0.9 * PI / 3.6), 0.42 + 0.12 * std::sin(2.4 * PI / 3.6), 0.26 + 0.07 * std::sin(2.4 * PI / 3.6)},
      {PI / (2 * 1.4), 0.92 * (1 + 0.018 * std::sin(1.8 * PI / 2.8)), 1.28 + 0.012 * std::sin(1.8 * PI / 2.8 + 0.4),
       0.16, 0.05 * std::sin(0.9 * PI / 2.8), 0.42 + 0.12 * std::sin(2.4 * PI / 2.8),
       0.26 + 0.07 * std::sin(2.4 * PI / 2.8)},
      {PI / (2 * 2.4), 0.92 * (1 + 0.018 * std::sin(1.8 * PI / 4.8)), 1.28 + 0.012 * std::sin(1.8 * PI / 4.8 + 0.4),
       0.16 * std::sin(1.4 * PI / 4.8), 0.05 * std::sin(0.9 * PI / 4.8), 0.54, 0.33},
      {3 * PI / (2 * 2.4), 0.92 * (1 + 0.018 * std::sin(1.8 * 3 * PI / 4.8)),
       1.28 + 0.012 * std::sin(1.8 * 3 * PI / 4.8 + 0.4), 0.16 * std::sin(1.4 * 3 * PI / 4.8),
       0.05 * std::sin(0.9 * 3 * PI / 4.8), 0.30, 0.19},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.t);
    // A new scene for each case starts the clock at 0, so a single step lands exactly on t.
    Scene3D scene;
    Pip* pip = place(scene, std::make_unique<Pip>(hooks(missing())));
    scene.step(c.t);
    EXPECT_NEAR(pip->body()->scale.y, c.body_y, 1e-12);
    EXPECT_DOUBLE_EQ(pip->body()->scale.x, 1.05);
    EXPECT_DOUBLE_EQ(pip->body()->scale.z, 1.4);
    EXPECT_NEAR(pip->head()->position.y, c.head_y, 1e-12);
    EXPECT_NEAR(pip->tail()->rotation.z, c.tail_roll, 1e-12);
    EXPECT_NEAR(pip->tail()->rotation.x, c.tail_pitch, 1e-12);
    EXPECT_NEAR(pip->bell_material()->emission.r, c.bell_r, 1e-12);
    EXPECT_NEAR(pip->bell_material()->emission.g, c.bell_g, 1e-12);
    EXPECT_EQ(pip->bell_material()->emission.b, 0.0);
    EXPECT_EQ(pip->eyes()->scale.y, 1.0);  // no blink before 2.5 s
  }
}

TEST(PipIdle, BlinksFirstAtTwoAndAHalfSecondsNeverClosingFully) {
  Scene3D scene;
  Pip* pip = place(scene, std::make_unique<Pip>(hooks(missing(), 0.25)));
  const double dt = 0.005;
  // Negative times mean "not seen yet", so each event is recorded once, at the first step that
  // shows it.
  double first_closed = -1, reopened = -1, least = 1, second = -1;
  double next_after_first = -1;
  for (int i = 1; i <= 2000; ++i) {  // 10 s
    scene.step(dt);
    const double t = pip->clock(), s = pip->eyes()->scale.y;
    least = std::min(least, s);
    if (first_closed < 0 && s < 1) first_closed = t;
    // The exact comparison relies on the scale being set back to 1 itself when a blink ends, not
    // to something close to it.
    if (first_closed > 0 && reopened < 0 && s == 1) {
      reopened = t;
      next_after_first = pip->next_blink();
    }
    // blink_start() is negative between blinks. Waiting for the reopening keeps the first blink
    // from being taken for the second.
    if (reopened > 0 && second < 0 && pip->blink_start() >= 0) second = t;
  }
  EXPECT_GT(first_closed, 2.5);
  // Events are seen only at steps, so times are compared within a step or two of 0.005 s.
  EXPECT_LE(first_closed, 2.5 + 2 * dt);
  EXPECT_DOUBLE_EQ(least, Pip::BLINK_MIN_SCALE);  // squeezed to the floor mid-blink, never below
  EXPECT_NEAR(reopened, 2.5 + 0.22, 2 * dt);
  // The next one a uniform draw between 3 and 6 s after the last ended.
  EXPECT_NEAR(next_after_first, reopened + 3 + 0.25 * 3, 1e-9);
  EXPECT_NEAR(second, next_after_first, dt + 1e-9);
}

TEST(PipIdle, TheEyesSquashAboutTheirOwnCentres) {
  Scene3D scene;
  Pip* pip = place(scene, std::make_unique<Pip>(hooks(missing())));
  Node3D* eye = pip->eyes()->find("eye");
  Node3D* lid = pip->eyes()->find("lid");
  const double eye_y = eye->world_transform().origin.y;
  EXPECT_NEAR(eye_y, 0.15 + 1.33, 1e-12);
  // Set directly, with no scene step afterwards, so the idle cannot overwrite it before the
  // positions are read.
  pip->eyes()->scale.y = Pip::BLINK_MIN_SCALE;
  // If the scaling were about another origin, such as the head's or the ground, the eyes would
  // slide as they closed. The lid sits 0.15 above the eye's centre, so only that distance shrinks.
  EXPECT_NEAR(eye->world_transform().origin.y, eye_y, 1e-12);
  EXPECT_NEAR(lid->world_transform().origin.y, eye_y + 0.15 * Pip::BLINK_MIN_SCALE, 1e-12);
}

// ---- the walks

// Every node's world transform, in tree order.
std::vector<Transform3> pose_of(Node3D& n) {
  // A parent comes before its children and siblings keep their order, so two poses of the same
  // unchanged tree can be compared index by index.
  std::vector<Transform3> out{n.world_transform()};
  for (const auto& c : n.children()) {
    auto sub = pose_of(*c);
    out.insert(out.end(), sub.begin(), sub.end());
  }
  return out;
}

// ASSERT macros need a function returning void, and a failure leaves only this helper; the calling
// test carries on.
void expect_same_pose(const std::vector<Transform3>& a, const std::vector<Transform3>& b) {
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) ASSERT_NEAR(a[i].basis.m[r][c], b[i].basis.m[r][c], 1e-9) << i;
    ASSERT_NEAR((a[i].origin - b[i].origin).length(), 0, 1e-9) << i;
  }
}

TEST(PipWalk, WholeStridesAndNegativePhasesGiveTheSamePose) {
  for (const bool biped : {false, true}) {
    SCOPED_TRACE(biped ? "biped" : "pip");
    Scene3D scene;
    Pip* pip = biped ? place<Pip>(scene, std::make_unique<PipBiped>(BipedStyle::Chubby, hooks(missing())))
                     : place(scene, std::make_unique<Pip>(hooks(missing())));
    for (const double base : {0.0, 0.3, 2.0}) {
      pip->pose_walk(base);
      const auto want = pose_of(*pip);
      // Negative multiples check that the phase wraps upwards as well as down. Adding whole turns
      // rounds slightly, hence the small tolerance in the comparison.
      for (const double k : {1.0, -1.0, 3.0, -5.0}) {
        pip->pose_walk(base + k * TAU);
        expect_same_pose(pose_of(*pip), want);
      }
    }
    // Not a number: the pose stays as it was.
    const auto before = pose_of(*pip);
    pip->pose_walk(std::nan(""));
    expect_same_pose(pose_of(*pip), before);
  }
}

TEST(PipWalk, FourLegsAtKnownPhases) {
  Scene3D scene;
  Pip* pip = place(scene, std::make_unique<Pip>(hooks(missing())));
  const auto& legs = pip->legs();
  ASSERT_EQ(legs.size(), 4u);
  // p = 0: the legs at u 0.75, 0.25, 0 and 0.5; the first begins its swing.
  pip->pose_walk(0);
  // A leg is on the ground while u runs from 0 to 0.75, its pitch falling evenly from 0.5 to -0.5,
  // so u = 0.25 gives 0.5 - 0.25 / 0.75, about 0.167. The last quarter of the stride swings it
  // forward again.
  const double want_pitch[4] = {-0.5, 0.5 - 0.25 / 0.75, 0.5, 0.5 - 0.5 / 0.75};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(legs[i]->rotation.x, want_pitch[i], 1e-12) << i;
    EXPECT_NEAR(legs[i]->position.y, 0.55, 1e-12) << i;
  }
  EXPECT_NEAR(pip->rig()->position.y, 0.05, 1e-12);
  EXPECT_NEAR(pip->rig()->scale.x, 1.015, 1e-12);
  EXPECT_NEAR(pip->rig()->scale.y, 0.97, 1e-12);
  EXPECT_NEAR(pip->tail()->rotation.z, -0.35, 1e-12);
  // p = 1/8: the first leg mid-swing, lifted highest and upright.
  pip->pose_walk(TAU / 8);
  EXPECT_NEAR(legs[0]->rotation.x, 0.0, 1e-12);
  EXPECT_NEAR(legs[0]->position.y, 0.65, 1e-12);
  // p = 1/4: the rig back up at its rest height, unsquashed.
  pip->pose_walk(TAU / 4);
  EXPECT_NEAR(pip->rig()->position.y, 0.15, 1e-12);
  EXPECT_NEAR(pip->rig()->scale.y, 1.0, 1e-12);
  EXPECT_NEAR(pip->rig()->rotation.z, 0.035, 1e-12);
}

TEST(PipWalk, LegsSwingWithoutJumps) {
  for (const bool biped : {false, true}) {
    SCOPED_TRACE(biped ? "biped" : "pip");
    Scene3D scene;
    Pip* pip = biped ? place<Pip>(scene, std::make_unique<PipBiped>(BipedStyle::Chubby, hooks(missing())))
                     : place(scene, std::make_unique<Pip>(hooks(missing())));
    std::vector<double> last;
    // Start outside any angle a leg can take, so the first sample replaces both.
    double lo = 10, hi = -10;
    // Both ends are included, so the last step also covers the join between one stride and the
    // next.
    for (int i = 0; i <= 10000; ++i) {
      pip->pose_walk(TAU * i / 10000.0);
      std::vector<double> now;
      for (Node3D* leg : pip->legs()) {
        now.push_back(leg->rotation.x);
        now.push_back(leg->position.y);
        lo = std::min(lo, leg->rotation.x);
        hi = std::max(hi, leg->rotation.x);
      }
      now.push_back(pip->rig()->position.y);
      if (!last.empty()) {
        // The quickest swing covers 1 radian in a quarter stride, or 2500 steps, an average of
        // 0.0004 a step. The limit leaves room for easing, yet a leg snapping from one end to the
        // other would exceed it by far.
        for (std::size_t k = 0; k < now.size(); ++k) ASSERT_NEAR(now[k], last[k], 0.002) << i << " " << k;
      }
      last = now;
    }
    const double angle = biped ? PipBiped::BIPED_LEG_ANGLE : 0.5;
    // Reaching both ends shows that the legs really swing; a figure standing still would pass the
    // check for jumps.
    EXPECT_NEAR(lo, -angle, 1e-3);
    EXPECT_NEAR(hi, angle, 1e-3);
  }
}

TEST(PipWalk, TheBipedsLegsAlternateAndItsArmsSwingAgainstThem) {
  Scene3D scene;
  auto* b = place(scene, std::make_unique<PipBiped>(BipedStyle::Boots, hooks(missing())));
  ASSERT_EQ(b->legs().size(), 2u);
  ASSERT_EQ(b->arms().size(), 2u);
  b->pose_walk(0);
  EXPECT_NEAR(b->legs()[0]->rotation.x, 0.65, 1e-12);
  // The second leg is half a stride ahead, and the biped's legs stay on the ground for 0.6 of the
  // stride, so its pitch is 0.65 - 1.3 * 0.5 / 0.6, about -0.433.
  EXPECT_NEAR(b->legs()[1]->rotation.x, 0.65 - 1.3 * 0.5 / 0.6, 1e-12);
  EXPECT_NEAR(b->rig()->position.y, -0.12, 1e-12);
  // These phases catch each leg both on the ground and in its swing, so the arms' ratio is checked
  // in both parts of the stride.
  for (const double p : {0.0, 0.1, 0.37, 0.6, 0.8, 0.95}) {
    b->pose_walk(TAU * p);
    for (int i = 0; i < 2; ++i)
      EXPECT_NEAR(b->arms()[i]->rotation.x, -0.75 * b->legs()[i]->rotation.x, 1e-12) << p;
  }
  // p = 0.8: the first leg mid-swing, lifted 0.3 and upright.
  b->pose_walk(TAU * 0.8);
  EXPECT_NEAR(b->legs()[0]->rotation.x, 0.0, 1e-12);
  EXPECT_NEAR(b->legs()[0]->position.y, PipBiped::HIP_Y + 0.3, 1e-12);
  // p = 0.25: up, swayed to the side.
  b->pose_walk(TAU / 4);
  EXPECT_NEAR(b->rig()->position.y, 0.0, 1e-12);
  EXPECT_NEAR(b->rig()->position.x, 0.07, 1e-12);
  EXPECT_NEAR(b->rig()->rotation.z, 0.07, 1e-12);
}

// ---- where the parts are in the world

double lowest_y(Node3D& n, std::string_view part) {
  // Stays at 1e9 if no mesh has that name, so a renamed or absent part fails the ground check
  // instead of passing it.
  double lo = 1e9;
  // A lambda cannot call itself by name, so it is handed itself as an argument. The return type is
  // written out because it could not be deduced before the recursive call.
  const auto visit = [&](auto&& self, Node3D& x) -> void {
    if (auto* mi = dynamic_cast<MeshInstance3D*>(&x); mi && mi->name == part)
      for (const Vec3& p : mi->mesh->positions) lo = std::min(lo, mi->world_transform().point(p).y);
    for (const auto& c : x.children()) self(self, *c);
  };
  visit(visit, n);
  return lo;
}

TEST(PipBody, LegsStandOnTheGroundAndStayPutWhileTheRigBobs) {
  for (const bool biped : {false, true}) {
    SCOPED_TRACE(biped ? "biped" : "pip");
    Scene3D scene;
    Pip* pip = biped ? place<Pip>(scene, std::make_unique<PipBiped>(BipedStyle::Chubby, hooks(missing())))
                     : place(scene, std::make_unique<Pip>(hooks(missing())));
    // The minimum is over every mesh of that name, so paws on the biped's arms do not matter as
    // long as the feet are lower.
    EXPECT_NEAR(lowest_y(*pip, "paw"), 0.0, 0.02);
    std::vector<Transform3> legs;
    for (Node3D* l : pip->legs()) {
      // The legs hang from the figure itself and not from the rig. Moving them under the rig would
      // make the feet slide and sink with each bob.
      EXPECT_EQ(l->parent(), pip);
      legs.push_back(l->world_transform());
    }
    const Vec3 body_before = pip->body()->world_transform().origin;
    pip->rig()->position += Vec3{0.1, -0.1, 0};
    pip->rig()->rotation = {0.2, 0.1, 0.3};
    pip->rig()->scale = {1.1, 0.9, 1};
    scene.step(0.5);  // and a breath (the biped does not idle)
    std::vector<Transform3> after;
    for (Node3D* l : pip->legs()) after.push_back(l->world_transform());
    expect_same_pose(after, legs);
    // Proves that the changes to the rig did reach the body; otherwise unmoved legs would say
    // nothing.
    EXPECT_GT((pip->body()->world_transform().origin - body_before).length(), 0.05);
  }
}

TEST(PipBody, CarriesItsCollisionSphereAndTheBellPulsesThroughItsMaterial) {
  for (const bool biped : {false, true}) {
    Scene3D scene;
    Pip* pip = biped ? place<Pip>(scene, std::make_unique<PipBiped>(BipedStyle::Chubby, hooks(missing())))
                     : place(scene, std::make_unique<Pip>(hooks(missing())));
    const auto* shape = pip->collision_shape();
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->radius, 0.55);
    EXPECT_EQ(shape->world_transform().origin, (Vec3{0, 0.6, 0}));
    auto* bell = dynamic_cast<MeshInstance3D*>(pip->find("bell"));
    ASSERT_NE(bell, nullptr);
    // Compares pointers, not values: the idle changes the emission through bell_material(), which
    // shows only if the bell is drawn with that same object.
    EXPECT_EQ(bell->material.get(), pip->bell_material());
    EXPECT_EQ(pip->bell_material()->albedo, scene3d::Rgb::from(pip_palette::BELL));
  }
}

TEST(PipBiped, StyleCountsOnlyBeforeTheBodyJoinsTheScene) {
  // Clears the record of messages already logged once, so an earlier use of the same warning
  // cannot silence the one counted below.
  log::forget_once_keys();
  {
    auto b = std::make_unique<PipBiped>(BipedStyle::Chubby, hooks(missing()));
    b->set_style(BipedStyle::Boots);
    Scene3D scene;
    auto* placed = place(scene, std::move(b));
    EXPECT_NE(placed->find("belt"), nullptr);
    EXPECT_NE(placed->find("toe"), nullptr);
    EXPECT_EQ(placed->find("paw")->parent()->name, "arm_right");  // only the arms keep paws
  }
  log::Capture cap;
  Scene3D scene;
  auto* b = place(scene, std::make_unique<PipBiped>(BipedStyle::Chubby, hooks(missing())));
  b->set_style(BipedStyle::Boots);
  // The repeated call checks that the warning is given once, not once per call.
  b->set_style(BipedStyle::Boots);
  EXPECT_EQ(b->style(), BipedStyle::Chubby);
  EXPECT_EQ(b->find("belt"), nullptr);
  EXPECT_EQ(cap.count("changes nothing"), 1);
  EXPECT_EQ(PipBiped::parse_style("boots"), BipedStyle::Boots);
  // Matching is by exact case, and an unknown name gives no value rather than a default style.
  EXPECT_EQ(PipBiped::parse_style("Boots"), std::nullopt);
}

}  // namespace
}  // namespace zint
