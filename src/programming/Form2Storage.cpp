// The programming sheet window's fields and the sheet value behind them: every
// control maps to the member of the same name.

#include "base/Firmware.h"
#include "base/MessageBox.h"
#include "base/Modulo1.h"
#include "localization/LocGuru.h"
#include "programming/Comparison.h"
#include "programming/FitxaProgramacio.h"
#include "programming/Form2.h"
#include "programming/ProgrammingBlock.h"
#include "programming/SheetChecks.h"
#include "programming/SheetStorage.h"
#include "widgets/TDBGrid.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <array>
#include <utility>

namespace slx {

namespace {

// The text members of the sheet value, each with the field of the same name (the note
// apart: its box keeps line breaks of its own).
auto textos(const CamposFitxa &c)
{
    using T = std::pair<QLineEdit *, QString FitxaProgramacio::*>;
    // Pairs each sheet line edit with its text member, so that fitxa() reads every pair with
    // text() and setFitxa() writes every pair through setTexto(QLineEdit *, ...), where a serial
    // number other than the stored row's makes the sheet a new one.
    return std::to_array<T>({
        {c.MaskNumeroSerie, &FitxaProgramacio::MaskNumeroSerie},
        {c.MaskFecha, &FitxaProgramacio::MaskFecha},
        {c.MaskContacto, &FitxaProgramacio::MaskContacto},
        {c.MaskLocal, &FitxaProgramacio::MaskLocal},
        {c.MaskDireccion, &FitxaProgramacio::MaskDireccion},
        {c.MaskPoblacion, &FitxaProgramacio::MaskPoblacion},
        {c.MaskTelefono, &FitxaProgramacio::MaskTelefono},
        {c.MaskVersion, &FitxaProgramacio::MaskVersion},
        {c.MaskTempsActLoc, &FitxaProgramacio::MaskTempsActLoc},
        {c.MaskTempsActVei, &FitxaProgramacio::MaskTempsActVei},
        {c.MaskTLeq, &FitxaProgramacio::MaskTLeq},
        {c.MaskMFast, &FitxaProgramacio::MaskMFast},
        {c.MaskLunesIni, &FitxaProgramacio::MaskLunesIni},
        {c.MaskLunesFi, &FitxaProgramacio::MaskLunesFi},
        {c.MaskMartesIni, &FitxaProgramacio::MaskMartesIni},
        {c.MaskMartesFi, &FitxaProgramacio::MaskMartesFi},
        {c.MaskMiercolesIni, &FitxaProgramacio::MaskMiercolesIni},
        {c.MaskMiercolesFi, &FitxaProgramacio::MaskMiercolesFi},
        {c.MaskJuevesIni, &FitxaProgramacio::MaskJuevesIni},
        {c.MaskJuevesFi, &FitxaProgramacio::MaskJuevesFi},
        {c.MaskViernesIni, &FitxaProgramacio::MaskViernesIni},
        {c.MaskViernesFi, &FitxaProgramacio::MaskViernesFi},
        {c.MaskSabadoIni, &FitxaProgramacio::MaskSabadoIni},
        {c.MaskSabadoFi, &FitxaProgramacio::MaskSabadoFi},
        {c.MaskDomingoIni, &FitxaProgramacio::MaskDomingoIni},
        {c.MaskDomingoFi, &FitxaProgramacio::MaskDomingoFi},
        {c.MaskDiaLocal, &FitxaProgramacio::MaskDiaLocal},
        {c.MaskDiaVei, &FitxaProgramacio::MaskDiaVei},
        {c.MaskEmpiezaNoche, &FitxaProgramacio::MaskEmpiezaNoche},
        {c.MaskTerminaNoche, &FitxaProgramacio::MaskTerminaNoche},
        {c.MaskEmpiezaDia, &FitxaProgramacio::MaskEmpiezaDia},
        {c.MaskTerminaDia, &FitxaProgramacio::MaskTerminaDia},
        {c.MaskNitLocal, &FitxaProgramacio::MaskNitLocal},
        {c.MaskNitVei, &FitxaProgramacio::MaskNitVei},
        {c.MaskTiempoAtenuacion, &FitxaProgramacio::MaskTiempoAtenuacion},
        {c.MaskRings, &FitxaProgramacio::MaskRings},
    });
}

auto casillas(const CamposFitxa &c)
{
    using C = std::pair<QCheckBox *, bool FitxaProgramacio::*>;
    // The check boxes whose checked state is the value; the global-correction box's visibility is
    // carried apart, in CheckApliCorrecioGlobalVisible.
    return std::to_array<C>({
        {c.CheckCambioHora, &FitxaProgramacio::CheckCambioHora},
        {c.CheckImpresion, &FitxaProgramacio::CheckImpresion},
        {c.CheckApliCorrecioGlobal, &FitxaProgramacio::CheckApliCorrecioGlobal},
    });
}

// A note's line breaks (LF, CR LF or a lone CR) as CR LF.
QString notaConCrLf(QString nota)
{
    // CR LF is folded to LF first; otherwise the next step would turn it into two line breaks.
    nota.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    nota.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // Traced: "a\r\nb\rc\nd" becomes "a\nb\rc\nd", then "a\nb\nc\nd", then "a\r\nb\r\nc\r\nd".
    nota.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return nota;
}

} // namespace

// Builds the value from the widgets alone; the only window state it reads besides them is the pair
// of stored and shown note texts.
FitxaProgramacio Form2::fitxa() const
{
    const CamposFitxa &c = m_campos;
    FitxaProgramacio f;
    for (const auto &[field, member] : textos(c))
        f.*member = field->text();
    f.TextNota = c.TextNota->toPlainText();
    // The note as stored while the box shows it unchanged (the box turns every line
    // break into its own); an edited note breaks its lines with CR LF, as the notes
    // of the device's world do.
    if (f.TextNota == m_notaMostrada)
        f.TextNota = m_notaCargada;
    else
        f.TextNota = notaConCrLf(f.TextNota);
    for (const auto &[box, member] : casillas(c))
        f.*member = box->isChecked();
    // isHidden() follows an explicit show or hide even while the window itself is not on screen,
    // where isVisible() would report false.
    f.CheckApliCorrecioGlobalVisible = !c.CheckApliCorrecioGlobal->isHidden();
    // The local and reception actuation times are switched together by setFitxa(), so the local
    // field's state stands for both.
    f.MaskTempsActEnabled = c.MaskTempsActLoc->isEnabled();
    // When no option of a group is checked, the value keeps its default for that option.
    for (int i = 0; i < int(c.OptionIdioma.size()); ++i)
        if (c.OptionIdioma[i]->isChecked())
            f.OptionIdioma = static_cast<OpcionIdioma>(i);
    const auto local = c.opcionesLocal();
    for (int i = 0; i < int(local.size()); ++i)
        if (local[i]->isChecked())
            f.OptionLocal = static_cast<OpcionLocal>(i);
    const auto vei = c.opcionesVei();
    for (int i = 0; i < int(vei.size()); ++i)
        if (vei[i]->isChecked())
            f.OptionVei = static_cast<OpcionVei>(i);
    for (int i = 0; i < int(c.MaskOctava.size()); ++i)
        f.MaskOctava[i] = c.MaskOctava[i]->text();
    // The grid's rows and columns count from 1 and the interval values sit in columns 2 to 5: row
    // index 0 of the value is grid row 1, stored with the number 1.
    for (int r = 0; r < grid::kRows; ++r)
        f.MatrizInhabil[r] = {r + 1, m_matriz->value(r + 1, 2), m_matriz->value(r + 1, 3), m_matriz->value(r + 1, 4),
                              m_matriz->value(r + 1, 5)};
    return f;
}

void Form2::setFitxa(const FitxaProgramacio &f)
{
    const CamposFitxa &c = m_campos;
    for (const auto &[field, member] : textos(c))
        setTexto(field, f.*member);
    c.TextNota->setPlainText(f.TextNota);
    m_notaCargada = f.TextNota;
    // What the box gives back right after setPlainText(): if a stored "a\r\nb" reads back as
    // "a\nb", fitxa() matches that text and returns the stored note unchanged.
    m_notaMostrada = c.TextNota->toPlainText();
    for (const auto &[box, member] : casillas(c))
        box->setChecked(f.*member);
    c.CheckApliCorrecioGlobal->setVisible(f.CheckApliCorrecioGlobalVisible);
    c.MaskTempsActLoc->setEnabled(f.MaskTempsActEnabled);
    c.MaskTempsActVei->setEnabled(f.MaskTempsActEnabled);
    // at() throws std::out_of_range on an option value past its group's buttons, instead of
    // writing through a bad pointer.
    c.OptionIdioma.at(int(f.OptionIdioma))->setChecked(true);
    c.opcionesLocal().at(int(f.OptionLocal))->setChecked(true);
    c.opcionesVei().at(int(f.OptionVei))->setChecked(true);
    for (int i = 0; i < int(c.MaskOctava.size()); ++i)
        setTexto(c.MaskOctava[i], f.MaskOctava[i]);
    // The grid takes its rows from the value as they are.
    m_matriz->loadFromRows(f.MatrizInhabil);
}

// Fills a fresh sheet from the fields on screen, hands it and its state to the shared state, shows
// it, then marks it as tied to no stored row.
void Form2::CreaProgramacio()
{
    FitxaProgramacio f = fitxa();
    const EstadoFitxa estado = slx::CreaProgramacio(f);
    entrega(f, estado);
    setFitxa(f);
    m_filaCargada = 0;
}

// The load fills a local copy of the sheet, so a failure leaves the fields, m_filaCargada and the
// shared device state as they were.
bool Form2::CarregaProgramacio(qint32 serial)
{
    Modulo1 &m = modulo1();
    FitxaProgramacio f = fitxa();
    const Resultado<FitxaCargada> carga =
        slx::CarregaProgramacio(m.ConexionBD, f, serial, QDateTime::currentDateTime());
    if (!carga) {
        showFailure(carga.error());
        return false;
    }
    publicaIntervalos(f.MatrizInhabil);
    m.NumeroSerieAparato = carga->numeroSerie;
    m.VersionAparato = carga->version;
    m.FitxaModificada = carga->modificada;
    setFitxa(f);
    // Set after setFitxa(), so from here on saves go to this row whatever the serial field shows.
    m_filaCargada = serial;
    return true;
}

FitxaProgramacio Form2::fitxaPerGuardar() const
{
    // A sheet loaded from a stored row is that row's, whatever its serial field came to show.
    FitxaProgramacio f = fitxa();
    // Loaded from row 1234 with 999 typed into the serial field, the save still writes row 1234.
    if (m_filaCargada != 0)
        f.MaskNumeroSerie = QString::number(m_filaCargada);
    return f;
}

void Form2::guardada(const FitxaProgramacio &f)
{
    // The row just written becomes the loaded one, and the note as saved becomes the one that
    // fitxa() compares against.
    m_filaCargada = static_cast<qint32>(valorInicial(f.MaskNumeroSerie));
    m_notaCargada = f.TextNota;
    m_notaMostrada = m_campos.TextNota->toPlainText();
}

bool Form2::GrabaProgramacio()
{
    // The checks may correct field texts, so the sheet to save is read only after they pass.
    if (!camposRevisados())
        return false;
    const FitxaProgramacio f = fitxaPerGuardar();
    // A refused save leaves FitxaModificada and the loaded row untouched.
    if (const Resultado<> grabacion = slx::GrabaProgramacio(modulo1().ConexionBD, f, QDateTime::currentDateTime());
        !grabacion) {
        showFailure(grabacion.error());
        return false;
    }
    modulo1().FitxaModificada = false;
    guardada(f);
    return true;
}

bool Form2::Modificat()
{
    // False as well when nothing needed saving, on Cancel, and when the accepted save failed.
    return ofreceGuardarCambios() == Oferta::Guardada;
}

Form2::Oferta Form2::ofreceGuardarCambios()
{
    // Nothing to offer leaves without a question.
    if (!offersToSave(fitxaPerGuardar(), modulo1().FitxaModificada))
        return Oferta::SinCambios;
    if (ui::MsgBox(oLocGuru().GetS(23), ui::Icon::Question, ui::OkCancel, this) != ui::vbOK)
        return Oferta::Rehusada;
    // GrabaProgramacio() has already shown why the save failed.
    if (!GrabaProgramacio())
        return Oferta::Fallida;
    // A sheet saved here may be new to the table: the rows are read again.
    reloadSerials();
    return Oferta::Guardada;
}

void Form2::showFailure(const Fallo &failure)
{
    // A failure of a field (its detail) gets the field's own message and the focus; any
    // other, the storage's description.
    if (failure.detail.isEmpty()) {
        // A failure without a field name is the storage's own and carries its description.
        ui::MsgBox(failure.mensaje(), ui::Icon::Critical, ui::OkOnly, this);
        return;
    }
    ui::MsgBox(oLocGuru().GetS(sheet::failureMessage(failure.detail)), ui::Icon::Critical, ui::OkOnly, this);
    // The grid is matched by its objectName here; any other field name goes through campo().
    focusField(failure.detail == m_grid->objectName() ? m_grid : campo(failure.detail));
}

void Form2::ComparaPcAqt()
{
    Modulo1 &m = modulo1();
    FitxaProgramacio f = fitxa();
    bool difiere = false;
    // The comparison text is built and stored even when nothing differs, and difiere says whether
    // anything did.
    m.TextoComparacion = TextoComparacion(f, m.ProgramacioRebuda, &difiere);
    if (versionAlMenys(f.MaskVersion, firmware::kGlobalCorrection))
        m_campos.CheckApliCorrecioGlobal->setVisible(true);
    // Nothing differing skips the question; Cancel leaves the sheet on screen as it was.
    if (!difiere || ui::MsgBox(m.TextoComparacion, ui::Icon::Question, ui::OkCancel, this) != ui::vbOK)
        return;
    const ProgramacioRebuda copia = m.ProgramacioRebuda;
    // Read again because the global-correction box may have been shown since the first read, and
    // the value carries that visibility.
    f = fitxa();
    const EstadoFitxa estado = CarregaProgAqt(copia, f);
    entrega(f, estado);
    setFitxa(f);
}

} // namespace slx
