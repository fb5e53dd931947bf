#pragma once
// The pictures of Toolbar1 (its image list ImageList1), drawn here rather
// than loaded, so they scale cleanly and need no files beside the program.
#include <QIcon>
#include <QImage>

namespace nb {

inline constexpr int kToolbarImageCount = 18;

// Picture `image` (1-based place in the image list, 1..18) drawn on a
// transparent square of `pixels` pixels; an empty image for another number.
//  1 cloud detection graph   7 port open            13 go to start of file
//  2 cloud intensity graph   8 sky condition        14 one step back
//  3 backscatter profile     9 port closed          15 one step forward
//  4 graph and backscatter  10 open off-line file   16 play
//  5 instrument status      11 log on / off         17 stop play
//  6 measurement message    12 grid                 18 close off-line file
QImage toolbarImage(int image, int pixels);

// The same picture at the sizes a toolbar asks for (16 to 48 pixels).
QIcon toolbarIcon(int image);

}  // namespace nb
