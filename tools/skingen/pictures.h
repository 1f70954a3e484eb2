// The pictures the generator makes. Each painter function checks the words it places
// against their zones through the PlacementLog.
#pragma once

#include <QImage>
#include <QString>

#include <vector>

#include "art.h"

namespace skingen {

// Every picture is painted at a scale of 1 or 2 device pixels to the window pixel: its
// size, zones and places are the same window pixels at both.
enum class VolumeBar { kShown, kLeftOut };
// The header; the instruction picture shows it with its volume bar left out.
QImage paintHeader(int scale, PlacementLog& log, VolumeBar volumeBar = VolumeBar::kShown);
QImage paintKnob(int scale);
QImage paintPanel(int scale, PlacementLog& log);
// The annotated header for the instruction window.
QImage paintInstruction(int scale, PlacementLog& log);

// The fourteen 16x16 command icons, in their numbered order.
std::vector<QImage> paintCommandIcons(int scale);
// The 32x32 application icon in sixteen colours (one of them transparent).
QImage paintAppIcon(int scale);

// Baseline JPEG, full-resolution colour, at the given quality.
bool writeJpeg(const QImage& image, const QString& path, int quality, QString* error);

// Debugging views: the pictures enlarged with their zones outlined, and the main window as
// the program shows it (labels, knobs and list box laid over the pictures).
void writeOverlays(const QString& dir, const QImage& header, const QImage& panel,
                   const QImage& knob, const QImage& instruction, const std::vector<QImage>& icons,
                   const QImage& appIcon);

}  // namespace skingen
