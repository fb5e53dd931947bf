#pragma once
// The ten cloud-amount pictures of the sky panel and the sky-condition
// window, drawn after the cloud-cover circles of a weather station plot:
//   0 empty circle                 1 circle with a vertical bar (1, 2 oktas)
//   2 nothing: the blank symbol    3, 4 upper right quarter filled
//   5, 6 right half filled and a bar across the left half
//   7 filled circle with a vertical gap   8 filled circle
//   9 circle with a diagonal cross (vertical visibility)
// Black on a transparent background, drawn at the size they are shown at so
// that they stay sharp when a window scales them.
#include <QImage>

namespace nb {

// A square picture of `size` pixels (at least 8); index outside 0..9 gives
// the blank picture.
QImage skySymbolImage(int index, int size = 37);

}  // namespace nb
