/*
 * Builds the import window and runs the import of the file named in FicheroImportar once, from a
 * zero-delay timer started by the first showEvent. While importaIntercambio runs, its progress
 * callback rewrites lblText and pumps the event loop, so a Cancel click, a close or Escape can set
 * ImportacionCancelada; the callback returns that flag negated, and that is what stops the import.
 * At the end a message box reports the result and close() succeeds because m_importando is false
 * again.
 */
#include "import/Form16.h"

#include "base/FormRegistry.h"
#include "base/MessageBox.h"
#include "base/Modulo1.h"
#include "localization/LocGuru.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace slx {

Form16::Form16(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("Form16"));
    // The window frees itself once a close is accepted, which is what the close() at the end of
    // ImportaDades leads to.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(ui::applicationTitle());

    fraPrincipal = new QFrame(this);
    fraPrincipal->setObjectName(QStringLiteral("fraPrincipal"));
    fraPrincipal->setFrameShape(QFrame::StyledPanel);
    lblText = new QLabel(QStringLiteral("Importando datos"), fraPrincipal);
    lblText->setObjectName(QStringLiteral("lblText"));
    lblFitxer = new QLabel(fraPrincipal);
    lblFitxer->setObjectName(QStringLiteral("lblFitxer"));
    lblFitxer->setProperty("Tag", QStringLiteral("!")); // a file name, never translated
    sscmdCancel = new QPushButton(QStringLiteral("Cancelar"), fraPrincipal);
    sscmdCancel->setObjectName(QStringLiteral("sscmdCancel"));
    lblText->setMinimumWidth(320);

    auto *botones = new QHBoxLayout;
    botones->addStretch();
    botones->addWidget(sscmdCancel);
    auto *marco = new QVBoxLayout(fraPrincipal);
    marco->addWidget(lblFitxer);
    marco->addWidget(lblText);
    marco->addLayout(botones);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(fraPrincipal);

    connect(sscmdCancel, &QPushButton::clicked, this, &Form16::sscmdCancel_Click);
    Form_Load();
}

void Form16::Form_Load()
{
    oLocGuru().TranslateForm(this);
}

void Form16::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // One import per showing, once the window is on screen.
    if (!m_activada) {
        m_activada = true;
        // m_activada is only ever set here, so a later showEvent of the same window does not start
        // a second import.
        QTimer::singleShot(0, this, &Form16::Form_Activate);
    }
}

void Form16::Form_Activate()
{
    // Captures the caption before the progress text overwrites it, so each update builds on the
    // original caption and not on the previous progress.
    TextoProgreso = lblText->text();
    ImportacionCancelada = false;
    ImportaDades();
}

void Form16::ImportaDades()
{
    const QString fichero = modulo1().FicheroImportar;
    lblFitxer->setText(QFileInfo(fichero).fileName());
    m_importando = true;
    QApplication::setOverrideCursor(Qt::BusyCursor);
    // Lets the file name and the busy cursor appear before the long import blocks the window.
    QCoreApplication::processEvents();
    // Both passes over the file show their progress and let the window process its events.
    m_resultado = importaIntercambio(fichero, modulo1().ConexionBD, [this](const ProgresoIntercambio &p) {
        // The first pass knows only a running count, so one number is shown; the writing pass
        // shows done and total, as "Importando datos   120 / 500".
        if (p.contando)
            lblText->setText(QStringLiteral("%1   %2").arg(TextoProgreso).arg(p.hechas));
        else
            lblText->setText(QStringLiteral("%1   %2 / %3").arg(TextoProgreso).arg(p.hechas).arg(p.total));
        // This is where a Cancel click is delivered; the flag it sets is returned at once below.
        QCoreApplication::processEvents();
        return !ImportacionCancelada;
    });
    QApplication::restoreOverrideCursor();
    // Cleared before the box and close(), so closeEvent and reject no longer swallow the close.
    m_importando = false;

    // One box says what became of the file.
    const ResumenIntercambio &r = m_resultado;
    // A failure is critical, after a Cancel too.
    ui::Icon icono = ui::Icon::Information;
    if (!r.error.isEmpty())
        icono = ui::Icon::Critical;
    else if (r.conAvisos())
        icono = ui::Icon::Exclamation;
    ui::MsgBox(r.resumen(), icono, ui::OkOnly, this);
    close();
}

void Form16::sscmdCancel_Click()
{
    modulo1().FicheroImportar.clear();
    // Only sets the flag; the import stops at its next progress callback.
    ImportacionCancelada = true;
}

void Form16::closeEvent(QCloseEvent *event)
{
    // Closing the window while it imports cancels the import; the window closes at its end.
    if (m_importando) {
        sscmdCancel_Click();
        // The window stays open; ImportaDades closes it after the result box.
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void Form16::reject()
{
    // Escape during the import cancels it instead of hiding the dialog.
    if (m_importando) {
        sscmdCancel_Click();
        return;
    }
    QDialog::reject();
}

QWidget *creaForm16()
{
    return new Form16;
}

void registraForm16()
{
    FormRegistry::add(QStringLiteral("Form16"), [] { return creaForm16(); });
}

} // namespace slx
