// The Spanish texts of the archive library's numbered messages.
#include "archive/arxMessages.h"

#include <algorithm>
#include <array>
#include <utility>

namespace sorvane {
namespace {

// Sorted by number; the same numbers as the English table.
constexpr std::array<std::pair<int, const char*>, 38> kSpanishMessages{{
    {25103, "Error al cargar unacev2.dll..."},
    {25114, "Cabecera de fichero errónea"},
    {25115, "Desplazamiento erróneo a la cabecera local"},
    {25116, "Bloque erróneo"},
    {25134, "Número de bits incorrecto"},
    {25135, "Cadena de volúmenes rota"},
    {25136, "Error al escribir en el fichero"},
    {25138, "Error al cerrar el fichero"},
    {25139, "Juego de códigos incompleto"},
    {25140, "Datos de entrada dañados"},
    {25151, "El fichero no supera la comprobación CRC"},
    {25152, "El fichero contiene un árbol de decodificación no válido"},
    {25160, "Disco lleno"},
    {25170, "no es accesible"},
    {25171, "el disco está protegido contra escritura"},
    {25172, "No se encontró el final del fichero"},
    {25179, "No se encontró el final del fichero"},
    {25192, "Fichero no encontrado"},
    {25235, "Error al abrir el fichero"},
    {25236, "Error al leer el fichero o final de fichero inesperado"},
    {25244, "Tipo de comprimido no válido o no admitido para esta operación"},
    {25245, "Nombre de fichero no válido"},
    {25251, "Máximo de volúmenes: 999"},
    {25253, "Memoria insuficiente"},
    {25260, "No se encontró Unrar?.dll"},
    {25261, "No se encontró Cabinet.dll"},
    {25264, "Los ficheros GZIP de varias partes no se admiten"},
    {25270, "No se asignó un evento necesario"},
    {25290, "Protegido con contraseña"},
    {25305, "Desbordamiento de la pila"},
    {25326, "Método de compresión no admitido"},
    {25327, "Tipo de fichero desconocido"},
    {25402, "Error de versión"},
    {25443, "Cancelado por el usuario"},
    {26517, "Contraseña no válida"},
    {26522, "Falló la contraseña"},
    {26530, "Cifrado con un método que este programa no descifra"},
    {26899, "La carpeta no existe... ¿Crearla?"},
}};

} // namespace

const char* ArxMessageSpanish(int id) {
    const auto* found =
        std::lower_bound(kSpanishMessages.begin(), kSpanishMessages.end(), id,
                         [](const auto& entry, int key) { return entry.first < key; });
    return found != kSpanishMessages.end() && found->first == id ? found->second : nullptr;
}

} // namespace sorvane
