/*
 * Builds the About dialog on the base dialog's 300 by 180 frame: a large navy product name and a
 * bold version line over a cyan ground, with an OK button that accepts the dialog.
 */
#include "About.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfrmAbout::TfrmAbout(QWidget* parent)
    : TfrmModalDialog(parent, QStringLiteral("frmAbout"), QStringLiteral("About"), {300, 180})
{}

void TfrmAbout::createControls()
{
    // Without auto-fill the Window colour set below would not be painted behind the children.
    setAutoFillBackground(true);
    QPalette ground = palette();
    ground.setColor(QPalette::Window, Qt::cyan);
    ground.setColor(QPalette::WindowText, Qt::black);
    setPalette(ground);

    auto* product = new QLabel(QStringLiteral("Tarnwick"), this);
    product->setObjectName(QStringLiteral("lblProduct"));
    QFont large = product->font();
    large.setBold(true);
    // Doubling the point size keeps the name in scale with the user's font; a 9-point default
    // gives 18.
    large.setPointSizeF(large.pointSizeF() * 2);
    product->setFont(large);
    QPalette navy = product->palette();
    navy.setColor(QPalette::WindowText, QColor(0, 0, 128));
    product->setPalette(navy);

    auto* version = new QLabel(QStringLiteral("Version 1.12"), this);
    version->setObjectName(QStringLiteral("lblVersion"));
    QFont bold = version->font();
    bold.setBold(true);
    version->setFont(bold);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("cmdOK"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    // Both labels are centred the same way before going into the layout; the button is centred by
    // the layout itself.
    for (QLabel* label : {product, version}) {
        label->setAlignment(Qt::AlignCenter);
        layout->addWidget(label);
    }
    layout->addWidget(ok, 0, Qt::AlignCenter);
}
