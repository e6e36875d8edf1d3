// The controls logic's own cost on the simulated desktop, where the application answers at once: a
// tree read of a window of about 520 elements (the size of a large settings page) and a search for
// a control at the far end of it. Subtracted from the same tools' time against a real application,
// it splits that time into ours and the application's. The counter "requests" is the number of
// accessibility requests one call makes, each a round trip on a real desktop.

#include <benchmark/benchmark.h>

#include <string>

#include "desk/base/json.h"
#include "desk/base/state.h"
#include "desk/server/tools.h"
#include "platform/sim/sim_desktop.h"

namespace zandrel {
namespace {

// Ten panels, each a group of five rows of a label, an entry, a check box, a button and a slider
// and two empty groups inside two more groups: 10 × (1 + 5 × 10) + the window and one deep text box
// = 512 elements, 4 levels deep.
sim::NodePtr buildPage(sim::SimDesktop& desktop) {
  desktop.displays.add({0, 0, 1920, 1080});
  desktop.apps.add(100, "Widget Factory");
  sim::NodePtr window = desktop.apps.openWindow(100, "Page 2", {0, 0, 1600, 1000});
  for (int panel = 0; panel < 10; ++panel) {
    sim::NodePtr box = sim::group();
    for (int row = 0; row < 5; ++row) {
      double y = panel * 100 + row * 20;
      std::string n = std::to_string(panel * 5 + row);
      sim::NodePtr line = sim::group(
          {sim::staticText("Label " + n)->frame({10, y, 80, 18}), sim::textBox("", "entry " + n)->frame({100, y, 200, 18}),
           sim::node("AXCheckBox", "Option " + n)->frame({310, y, 90, 18}), sim::button("Apply " + n)->frame({410, y, 60, 18}),
           sim::node("AXSlider")->set("AXValue", 0.5)->frame({480, y, 200, 18}), sim::group(), sim::group()});
      box->add(sim::group({line, sim::group()}));
    }
    window->add(box);
  }
  // The last row's line, four levels down: the last control a breadth-first search reaches.
  window->children.back()->children.back()->children.front()->add(sim::textBox("Deep target")->frame({10, 990, 200, 18}));
  return window;
}

void treeRead(benchmark::State& bench) {
  sim::SimDesktop desktop;
  buildPage(desktop);
  desktop.apps.setFront(100);
  DeskState state;
  Json args{{"limit", 5000}};
  size_t requests = 0;
  for (auto _ : bench) {
    desktop.accessibility.log.clear();
    benchmark::DoNotOptimize(dispatch(state, desktop.platform(), "get_accessibility_tree", args));
    requests = desktop.accessibility.log.size();
  }
  bench.counters["listed"] = static_cast<double>(state.elements.size());
  bench.counters["requests"] = static_cast<double>(requests);
}
BENCHMARK(treeRead)->Unit(benchmark::kMicrosecond);

void deepFind(benchmark::State& bench) {
  sim::SimDesktop desktop;
  buildPage(desktop);
  desktop.apps.setFront(100);
  DeskState state;
  Json args{{"query", "deep target"}};
  size_t requests = 0;
  for (auto _ : bench) {
    desktop.accessibility.log.clear();
    state.elements.clear();
    benchmark::DoNotOptimize(dispatch(state, desktop.platform(), "find_element", args));
    requests = desktop.accessibility.log.size();
  }
  bench.counters["requests"] = static_cast<double>(requests);
}
BENCHMARK(deepFind)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace zandrel

BENCHMARK_MAIN();
