// The hot zones and labels of Orvane's windows, in window pixels. The pictures are
// painted around these rectangles: every word or mark a zone stands for lies inside it.
// The main window's come from the table the window itself is built from.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

#include "head/head_geometry.h"
#include "instr/instruction_geometry.h"

namespace skingen {

struct Zone {
  const char* name;
  QRect rect;
};

constexpr Zone zoneOf(const forms::Place& place) {
  return {place.name, QRect(place.rect.left, place.rect.top, place.rect.width, place.rect.height)};
}

// Main window, header part (the header picture is drawn at 0,0).
namespace head {
inline constexpr QSize kSize{340, 142};
inline constexpr Zone menu = zoneOf(head_geometry::menu);
inline constexpr Zone optionsmnu = zoneOf(head_geometry::optionsmnu);
inline constexpr Zone abomnu = zoneOf(head_geometry::abomnu);
inline constexpr Zone moove = zoneOf(head_geometry::moove);
inline constexpr Zone minbut = zoneOf(head_geometry::minbut);
inline constexpr Zone exitbut = zoneOf(head_geometry::exitbut);
inline constexpr Zone namefile = zoneOf(head_geometry::namefile);
inline constexpr Zone status = zoneOf(head_geometry::status);
inline constexpr Zone vollab = zoneOf(head_geometry::vollab);
inline constexpr Zone playbut = zoneOf(head_geometry::playbut);
inline constexpr Zone pausebut = zoneOf(head_geometry::pausebut);
inline constexpr Zone stopbut = zoneOf(head_geometry::stopbut);
inline constexpr Zone repeatim = zoneOf(head_geometry::repeatim);
inline constexpr Zone repeatbut = zoneOf(head_geometry::repeatbut);
inline constexpr Zone prevlab = zoneOf(head_geometry::prevlab);
inline constexpr Zone nextlab = zoneOf(head_geometry::nextlab);
inline constexpr Zone pos = zoneOf(head_geometry::pos);
inline constexpr Zone plsh = zoneOf(head_geometry::plsh);

inline constexpr Zone all[] = {menu,     optionsmnu, abomnu,  moove,   minbut,   exitbut,
                               namefile, status,     vollab,  playbut, pausebut, stopbut,
                               repeatim, repeatbut,  prevlab, nextlab, pos,      plsh};

// The two knobs and the travel of their left edge.
inline constexpr QSize kKnobSize{head_geometry::positioner.rect.width,
                                 head_geometry::positioner.rect.height};
inline constexpr int kSeekKnobTop = head_geometry::positioner.rect.top;
inline constexpr int kSeekKnobMinLeft = 98, kSeekKnobMaxLeft = 257;
inline constexpr int kVolumeKnobTop = head_geometry::vol.rect.top;
inline constexpr int kVolumeKnobMinLeft = 184, kVolumeKnobMaxLeft = 255;
}  // namespace head

// Main window, playlist panel part: its picture is drawn at 0,142.
namespace panel {
inline constexpr QSize kSize{340, 425};
inline constexpr QPoint kOrigin{0, 142};
inline constexpr Zone list = zoneOf(head_geometry::list);
inline constexpr Zone addbut = zoneOf(head_geometry::addbut);
inline constexpr Zone delbut = zoneOf(head_geometry::delbut);
inline constexpr Zone savebut = zoneOf(head_geometry::savebut);
inline constexpr Zone loadbut = zoneOf(head_geometry::loadbut);
inline constexpr Zone newbut = zoneOf(head_geometry::newbut);

inline constexpr Zone all[] = {list, addbut, delbut, savebut, loadbut, newbut};
}  // namespace panel

// Instruction window: its picture is drawn at 2,2.
namespace instr {
inline constexpr QSize kSize{567, 283};
inline constexpr QPoint kOrigin{2, 2};
inline constexpr Zone closebut = zoneOf(instruction_geometry::closebut);
inline constexpr Zone helpbut = zoneOf(instruction_geometry::helpbut);

inline constexpr Zone all[] = {closebut, helpbut};
}  // namespace instr

// A window rectangle moved into the coordinates of a picture drawn at `origin`.
constexpr QRect inPicture(QRect windowRect, QPoint origin) {
  return windowRect.translated(-origin.x(), -origin.y());
}

}  // namespace skingen
