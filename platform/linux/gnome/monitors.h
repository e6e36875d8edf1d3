#pragma once

#include <glib.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/capture.h"
#include "platform/geometry.h"

namespace zandrel::linux::gnome {

// One logical monitor as Mutter's display configuration tells it, in the stage's coordinates (what
// the shell's window frames use too).
struct Monitor {
  std::string connector;  // "Meta-0", "eDP-1": what the screen cast records it by
  Rect logical;           // where it is on the stage and how much of the stage it shows
  double scale = 1;
  bool primary = false;
  int32_t pixelWidth = 0, pixelHeight = 0;  // its mode, turned as the monitor is turned
  double density() const { return logical.width > 0 ? pixelWidth / logical.width : 1; }
};

// The monitors of a reply of org.gnome.Mutter.DisplayConfig.GetCurrentState, the reply itself or its
// text as GVariant prints it; the first connector of a mirrored logical monitor stands for it. Nothing
// when the reply is malformed.
inline constexpr const char* kCurrentStateType = "(ua((ssss)a(siiddada{sv})a{sv})a(iiduba(ssss)a{sv})a{sv})";
std::optional<std::vector<Monitor>> monitorsOfState(GVariant* state);
std::optional<std::vector<Monitor>> monitorsOfState(const std::string& printed);

// The monitors placed in screen points: the primary monitor's top-left corner is the origin (the
// stage's origin is the top-left of the union of the monitors).
class MonitorLayout {
public:
  MonitorLayout() = default;
  explicit MonitorLayout(std::vector<Monitor> monitors);

  const std::vector<Monitor>& monitors() const { return monitors_; }
  bool empty() const { return monitors_.empty(); }
  Point origin() const { return origin_; }
  Rect toPoints(Rect stage) const { return {stage.x - origin_.x, stage.y - origin_.y, stage.width, stage.height}; }
  Point toStage(Point points) const { return {points.x + origin_.x, points.y + origin_.y}; }
  Rect toStage(Rect points) const { return {points.x + origin_.x, points.y + origin_.y, points.width, points.height}; }
  // The monitor showing this stage point, else the one nearest to it; nullptr without monitors.
  const Monitor* monitorAt(Point stage) const;
  // The highest pixel density of the monitors the stage rectangle touches (1 when it touches none).
  double densityOver(Rect stage) const;

private:
  std::vector<Monitor> monitors_;
  Point origin_;
};

// The region widened or narrowed to the nearest pixel edges at that density: its picture holds the
// pixels between its rounded edges, as many as a picture of the screen shows there (rounding its size
// instead could take one less, and start a pixel early).
Rect onPixelEdges(Rect region, double density);

// Where a monitor's picture lands in a picture of a stage region taken at a density: the rectangle of
// the canvas (its pixels) and the part of the monitor's picture (its pixels) shown there.
struct MonitorPart {
  int32_t x = 0, y = 0, width = 0, height = 0;             // in the canvas
  int32_t fromX = 0, fromY = 0, fromWidth = 0, fromHeight = 0;  // in the monitor's picture
};

// Nothing when the monitor does not show in the region, whose picture is `density` pixels per stage
// unit; `picture` is the monitor's picture size (it may differ from the mode while a change settles).
std::optional<MonitorPart> partOf(const Monitor& monitor, Rect region, double density, int32_t pictureWidth,
                                  int32_t pictureHeight);

// Copies part of `from` into canvas, scaling by the nearest pixel when sizes differ.
void place(PixelBuffer& canvas, const PixelBuffer& from, const MonitorPart& part);

}  // namespace zandrel::linux::gnome
