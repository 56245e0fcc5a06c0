#pragma once

#include "widgets/TransImage.h"

#include <QWidget>

class TTransImage;

// The splash window shown while the program loads: a borderless, shaped picture centred on
// the screen, whose white parts let the desktop show through.
class TfrmSplash : public QWidget
{
    Q_OBJECT
public:
    TfrmSplash();

    // The splash picture, 409 x 200 on a white ground, with its shape.
    static ShapedPicture picture();

    TTransImage* image() const { return m_image; }

private:
    TTransImage* m_image;
};
