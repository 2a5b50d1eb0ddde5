#pragma once
// A view's quarter turn as libyuv's rotation mode, for the preview, snapshot and movie paths.

#include "app/camera/view_geometry.h"

#include <libyuv/rotate.h>

namespace tarnel
{

inline libyuv::RotationMode libyuvRotation(const ViewTurn &turn)
{
    switch (turn.clockwiseDegrees) {
    case 90:
        return libyuv::kRotate90;
    case 180:
        return libyuv::kRotate180;
    case 270:
        return libyuv::kRotate270;
    default:
        return libyuv::kRotate0;
    }
}

} // namespace tarnel
