// The pixmap behind a face name (faces.h), for the layer's own widgets.
#pragma once

#include <QPixmap>
#include <QSize>
#include <string>

// Standard faces are drawn to fill `size`; a program's own faces keep their
// pixels. An unknown name gives an empty pixmap.
QPixmap face_pixmap(const std::string& name, QSize size);
