// Where the main window and its controls lie, in window pixels, as the
// window's definition gives them: the one table that the window, the skin
// generator (which paints each word inside its zone) and the end-to-end tests
// (through a file the build writes from it) read.
#pragma once

#include "forms/geometry.h"

namespace head_geometry {

using forms::Place;

// Where the window opens, at the height of its definition (it collapses at
// creation).
inline constexpr forms::Rect kWindow{444, 5, 340, 557};

// The controls, in drawing order: later ones are drawn over earlier ones.
inline constexpr Place fon{"fon", {0, 0, 345, 145}};
inline constexpr Place vollab{"vollab", {184, 88, 77, 17}};
inline constexpr Place Image2{"Image2", {0, 142, 353, 441}};
inline constexpr Place pos{"pos", {97, 125, 168, 9}};
inline constexpr Place playbut{"playbut", {274, 80, 57, 14}};
inline constexpr Place exitbut{"exitbut", {317, 1, 17, 15}};
inline constexpr Place pausebut{"pausebut", {266, 100, 72, 14}};
inline constexpr Place stopbut{"stopbut", {274, 120, 55, 13}};
inline constexpr Place namefile{"namefile", {24, 40, 290, 17}};
inline constexpr Place minbut{"minbut", {296, 1, 17, 14}};
inline constexpr Place plsh{"plsh", {2, 125, 85, 13}};
inline constexpr Place menu{"menu", {0, 1, 105, 17}};
inline constexpr Place addbut{"addbut", {24, 532, 41, 15}};
inline constexpr Place status{"status", {88, 88, 89, 17}};
inline constexpr Place delbut{"delbut", {75, 533, 41, 20}};
inline constexpr Place savebut{"savebut", {144, 536, 54, 8}};
inline constexpr Place loadbut{"loadbut", {208, 533, 54, 11}};
inline constexpr Place newbut{"newbut", {272, 533, 41, 11}};
inline constexpr Place abomnu{"abomnu", {194, 3, 63, 13}};
inline constexpr Place optionsmnu{"optionsmnu", {114, 3, 70, 13}};
inline constexpr Place positioner{"positioner", {99, 123, 6, 14}};
inline constexpr Place repeatim{"repeatim", {2, 107, 15, 15}};
inline constexpr Place prevlab{"prevlab", {104, 110, 49, 10}};
inline constexpr Place repeatbut{"repeatbut", {20, 108, 60, 14}};
inline constexpr Place nextlab{"nextlab", {208, 110, 49, 10}};
inline constexpr Place moove{"moove", {256, 5, 40, 13}};
inline constexpr Place vol{"vol", {185, 90, 6, 14}};
inline constexpr Place list{"list", {24, 168, 289, 361}};

inline constexpr Place kInDrawingOrder[] = {
    fon,      vollab,   Image2,    pos,     playbut, exitbut,    pausebut,
    stopbut,  namefile, minbut,    plsh,    menu,    addbut,     status,
    delbut,   savebut,  loadbut,   newbut,  abomnu,  optionsmnu, positioner,
    repeatim, prevlab,  repeatbut, nextlab, moove,   vol,        list};

}  // namespace head_geometry
