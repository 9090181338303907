#pragma once
// The device's answer to the identification, as a value: the link's session reads
// it from the device and holds it; the window that runs the exchange makes it the
// current device of the shared state (apuntaAparato(), Modulo1.h).

#include <QString>

namespace slx {

struct Identificacion {
    quint8 tipo = 0;        // TipoAparato (42 and 4 are SLX-90s)
    QString version;        // VersionAparato, major "." minor
    qint32 numeroSerie = 0; // NumeroSerieAparato
    quint8 modo = 0;        // ModoAparato, 1 = programming mode
};

} // namespace slx
