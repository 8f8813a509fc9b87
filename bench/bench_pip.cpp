// The 3D hero: building Pip from its primitives (reported with its vertex and
// triangle counts) and drawing a 512 x 512 preview on the CPU. No budget: the
// game never does either in a frame; these say what a scene or tool pays.
#include <benchmark/benchmark.h>

#include <memory>

#include "characters/pip.h"
#include "characters/pip_biped.h"
#include "engine/scene3d/preview_renderer.h"

namespace {

using namespace zint;

Pip::Hooks no_table() {
  return {[](std::string_view) { return io::ReadResult{io::ReadStatus::Ok, R"({"heroes":[]})"}; }, [] { return 0.5; }};
}

void count_meshes(const scene3d::Node3D& n, double& verts, double& tris) {
  if (const auto* mi = dynamic_cast<const scene3d::MeshInstance3D*>(&n)) {
    verts += static_cast<double>(mi->mesh->vertex_count());
    tris += static_cast<double>(mi->mesh->triangle_count());
  }
  for (const auto& c : n.children()) count_meshes(*c, verts, tris);
}

void BM_Pip_Build(benchmark::State& state) {
  double verts = 0, tris = 0;
  for (auto _ : state) {
    scene3d::Scene3D scene;
    Pip* pip = scene.add(std::make_unique<Pip>(no_table()));
    benchmark::DoNotOptimize(pip->body());
    if (verts == 0) count_meshes(*pip, verts, tris);
  }
  state.counters["vertices"] = verts;
  state.counters["triangles"] = tris;
}

void BM_PipBiped_Build(benchmark::State& state) {
  double verts = 0, tris = 0;
  for (auto _ : state) {
    scene3d::Scene3D scene;
    Pip* pip = scene.add(std::make_unique<PipBiped>(BipedStyle::Boots, no_table()));
    benchmark::DoNotOptimize(pip->body());
    if (verts == 0) count_meshes(*pip, verts, tris);
  }
  state.counters["vertices"] = verts;
  state.counters["triangles"] = tris;
}

void BM_Pip_Preview512(benchmark::State& state) {
  scene3d::Scene3D scene;
  scene.add(std::make_unique<Pip>(no_table()));
  scene3d::PreviewOptions o;
  o.width = o.height = 512;
  o.camera = scene3d::fit_camera(scene.root(), scene3d::THREE_QUARTER, 512, 512, 0.1);
  o.line_width = 2;  // as zint_pip_preview draws at this size, outline and all
  o.outline_width = 2;
  o.outline_color = scene3d::Rgb::from(pip_palette::INK);
  for (auto _ : state) {
    Image img = scene3d::render_preview(scene.root(), o);
    benchmark::DoNotOptimize(img.data());
  }
}

BENCHMARK(BM_Pip_Build)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PipBiped_Build)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pip_Preview512)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
