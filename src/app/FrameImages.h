#pragma once
// The frame's pictures, painted at run time so that no image files ship with it.

#include <QIcon>
#include <QPixmap>

// Tool-bar images, 32 x 32.
enum TToolImage {
    tiConnect = 0,
    tiDisconnect = 1,
    tiAbout = 2,
    ToolImageCount = 3,
};
QPixmap DrawToolImage(int index);

// Tab images in the order of the page control's tabs (distance, service, 3D, data).
inline constexpr int TabImageCount = 4;
QPixmap DrawTabImage(int index, int size = 20);

// The picture of the About box: a sensor casting its beam onto a surface.
QPixmap DrawAboutPicture(int size = 96);
