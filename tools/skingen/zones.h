// The hot zones and labels of Orvane's windows, in window pixels. The pictures are
// painted around these rectangles: every word or mark a zone stands for lies inside it.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace skingen {

struct Zone {
  const char* name;
  QRect rect;
};

// Main window, header part (the header picture is drawn at 0,0).
namespace head {
inline constexpr QSize kSize{340, 142};
inline constexpr Zone menu{"menu", QRect(0, 1, 105, 17)};
inline constexpr Zone optionsmnu{"optionsmnu", QRect(114, 3, 70, 13)};
inline constexpr Zone abomnu{"abomnu", QRect(194, 3, 63, 13)};
inline constexpr Zone moove{"moove", QRect(256, 5, 40, 13)};
inline constexpr Zone minbut{"minbut", QRect(296, 1, 17, 14)};
inline constexpr Zone exitbut{"exitbut", QRect(317, 1, 17, 15)};
inline constexpr Zone namefile{"namefile", QRect(24, 40, 290, 17)};
inline constexpr Zone status{"status", QRect(88, 88, 89, 17)};
inline constexpr Zone vollab{"vollab", QRect(184, 88, 77, 17)};
inline constexpr Zone playbut{"playbut", QRect(274, 80, 57, 14)};
inline constexpr Zone pausebut{"pausebut", QRect(266, 100, 72, 14)};
inline constexpr Zone stopbut{"stopbut", QRect(274, 120, 55, 13)};
inline constexpr Zone repeatim{"repeatim", QRect(2, 107, 15, 15)};
inline constexpr Zone repeatbut{"repeatbut", QRect(20, 108, 60, 14)};
inline constexpr Zone prevlab{"prevlab", QRect(104, 110, 49, 10)};
inline constexpr Zone nextlab{"nextlab", QRect(208, 110, 49, 10)};
inline constexpr Zone pos{"pos", QRect(97, 125, 168, 9)};
inline constexpr Zone plsh{"plsh", QRect(2, 125, 85, 13)};

inline constexpr Zone all[] = {menu,     optionsmnu, abomnu,  moove,   minbut,   exitbut,
                               namefile, status,     vollab,  playbut, pausebut, stopbut,
                               repeatim, repeatbut,  prevlab, nextlab, pos,      plsh};

// The two knobs and the travel of their left edge.
inline constexpr QSize kKnobSize{6, 14};
inline constexpr int kSeekKnobTop = 123, kSeekKnobMinLeft = 98, kSeekKnobMaxLeft = 257;
inline constexpr int kVolumeKnobTop = 90, kVolumeKnobMinLeft = 184, kVolumeKnobMaxLeft = 255;
}  // namespace head

// Main window, playlist panel part: its picture is drawn at 0,142.
namespace panel {
inline constexpr QSize kSize{340, 425};
inline constexpr QPoint kOrigin{0, 142};
inline constexpr Zone list{"list", QRect(24, 168, 289, 361)};
inline constexpr Zone addbut{"addbut", QRect(24, 532, 41, 15)};
inline constexpr Zone delbut{"delbut", QRect(75, 533, 41, 20)};
inline constexpr Zone savebut{"savebut", QRect(144, 536, 54, 8)};
inline constexpr Zone loadbut{"loadbut", QRect(208, 533, 54, 11)};
inline constexpr Zone newbut{"newbut", QRect(272, 533, 41, 11)};

inline constexpr Zone all[] = {list, addbut, delbut, savebut, loadbut, newbut};
}  // namespace panel

// Instruction window: its picture is drawn at 2,2.
namespace instr {
inline constexpr QSize kSize{567, 283};
inline constexpr QPoint kOrigin{2, 2};
inline constexpr Zone closebut{"closebut", QRect(452, 264, 55, 17)};
inline constexpr Zone helpbut{"helpbut", QRect(520, 265, 45, 17)};

inline constexpr Zone all[] = {closebut, helpbut};
}  // namespace instr

// A window rectangle moved into the coordinates of a picture drawn at `origin`.
constexpr QRect inPicture(QRect windowRect, QPoint origin) {
  return windowRect.translated(-origin.x(), -origin.y());
}

}  // namespace skingen
