// The print-out of the programming sheet: the memo of disabled intervals into
// Configuracion, the sheet's report filled in the user's language, and the preview.

#include "base/DataFolder.h"
#include "base/MessageBox.h"
#include "base/Modulo1.h"
#include "base/TextFormats.h"
#include "localization/LocGuru.h"
#include "printing/Form15.h"
#include "printing/ReportEngine.h"
#include "printing/ReportFrame.h"
#include "programming/Form2.h"

#include <QLineEdit>
#include <limits>

namespace slx {

void Form2::SSCommandImprimir_Click()
{
    Modulo1 &m = modulo1();
    const Resultado<qint64> serial = enteroTexto(m_campos.MaskNumeroSerie->text(), std::numeric_limits<qint32>::min(),
                                                 std::numeric_limits<qint32>::max());
    if (!serial) {
        ui::MsgBox(serial.error().mensaje(), ui::Icon::Critical, ui::OkOnly, this);
        return;
    }
    if (*serial == 0)
        return;
    Modificat();
    if (!VSReport1)
        VSReport1 = new ReportEngine(this);
    const auto prepara = [&]() -> Resultado<> {
        marco::DatosMarco datos;
        datos.serial = qint32(*serial);
        // The stored row of the sheet on screen, whatever the window's position: without
        // it nothing is written.
        const auto fila = marco::leeFilaAparato(m.ConexionBD, datos.serial);
        if (!fila)
            return fallo(fila.error());
        datos.totales = marco::sellosTotales(*fila);
        datos.memo = marco::memoInhabiles(m.IntervalosInhabiles);
        const auto usuario = marco::grabaMemo(m.ConexionBD, datos.memo);
        if (!usuario)
            return fallo(usuario.error());
        datos.usuario = *usuario;
        datos.hoy = QDate::currentDate();
        datos.version = m_campos.MaskVersion->text();
        const auto informe = marco::cargaMarco(*VSReport1, DataFolder::file(QStringLiteral("XML/slx90_1.xml")),
                                               QStringLiteral("SLX90_1"), m.ConexionBD, datos, fila,
                                               [](int n) { return oLocGuru().GetS(n); });
        if (!informe)
            return fallo(informe.error());
        return {};
    };
    if (const auto preparado = prepara(); !preparado) {
        ui::MsgBox(preparado.error().mensaje(), ui::Icon::Critical, ui::OkOnly, this);
        return;
    }
    m.InformeVistaPrevia = VSReport1;
    Form15::muestra(VSReport1, this);
}

} // namespace slx
