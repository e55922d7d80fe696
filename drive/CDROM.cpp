/*
 * Talks to an optical drive in SCSI/MMC commands: a method fills a command block and a transfer
 * description, and Run copies both into a request and executes it. Run judges the outcome by one
 * of two rules, the stricter of which may send a further request for the sense data. Answers land
 * in a zeroed local buffer or in the caller's own, and big-endian fields are then unpacked into
 * result structures. Finish, often reached through Simple, applies the command's error policy if
 * ErrorEnable is on, then calls the finish event. Bad buffer sizes and some bad ranges throw
 * before anything is sent, whatever ErrorEnable says.
 */
#include "drive/CDROM.h"

#include <cstdio>
#include <cstring>

#include "platform/ByteOrder.h"
#include "platform/MessageBox.h"

namespace {

// Bytes of user data in a sector. The commands that move whole sectors size their transfers with
// it, widening to 64 bits before the buffer check.
constexpr uint32_t SECTOR = 2048;
// Must exceed the largest answer read into a local buffer, the 812 bytes of ReadTOC, and the
// furthest offset ModeSense can form from a length byte sent by the drive.
constexpr size_t LOCAL_BUFFER = 1024;

// Takes the three consecutive bytes from at onwards, in the order the MSF commands expect. The
// block must already reach at + 2, as nothing is checked here.
void PutMSF(std::vector<uint8_t>& c, size_t at, const TMSF& m) {
  c[at] = m.Minutes;
  c[at + 1] = m.Seconds;
  c[at + 2] = m.Frames;
}
bool Bit(uint8_t b, int n) {
  return (b >> n) & 1;
}

// A zeroed command block of the length its operation code's group defines.
std::vector<uint8_t> Cdb(uint8_t opcode) {
  // The other bytes start at zero, so a caller sets just the fields it needs and reserved bytes
  // stay clear.
  std::vector<uint8_t> c(TCDROM::CDBLength(opcode), 0);
  c[0] = opcode;
  return c;
}

// Guards transfers into or out of a caller's buffer, before the command is issued. need is 64-bit
// so that a large sector count times the sector size cannot wrap to a small number and pass. A
// buffer larger than needed is accepted.
void CheckBuffer(size_t have, uint64_t need, const char* command) {
  if (have < need) {
    char msg[160];
    std::snprintf(msg, sizeof msg, "%s: the buffer holds %zu bytes, the read needs %llu", command, have,
                  static_cast<unsigned long long>(need));
    throw ECDROMError(msg, 0x3BE00);
  }
}

// The sense texts by ASC (00h-73h); codes without a text are empty.
const char* const kSenseTexts[0x74] = {
    "No hay informacion adicional",
    "No hay señal de Indice/Sector",
    "Busqueda no completada",
    "Fallo de escritura en el periferico",
    "Unidad no preparada, causa no reportada",
    "Unidad no responde a la seleccion",
    "Referencia de posicion no encontrada",
    "Multiples dispositivos seleccionados",
    "Comunicacion con la unidad fallida",
    "Error al seguir la pista",
    "Desbordamiento en el buffer del Log de errores",
    "Cuidado",
    "Error de escritura",
    "Error detectado por un tercer un iniciador del dispositivo",
    "",
    "",
    "Error CRC o EDC",  // 10h
    "Irrecuperable error de lectura",
    "Marca de direccion no encontrada en el campo ID",
    "Marca de direccion no encontrada en el campo Datos",
    "Entidad de escritura no encontrada",
    "Error de posicionamiento",
    "Error en marca de sincronizacion de datos",
    "Datos recuperados sin aplicar correccion de errores",
    "Datos recuperados aplicando correccion de errores",
    "Error en lista de defectos",
    "Error en tamaño de la lista de parametros",
    "Error en transferencia sincronizada de datos",
    "Lista de defectos no encontrada",
    "Datos no coinciden al verificar los datos",
    "ID recuperado con correccion de errores",
    "Transferido parcialmente la lista de defectos",
    "Codigo de operacion de comando no valido",  // 20h
    "LBA fuera de rango",
    "Funcion ilegal (usar 20 00, 24 00, o 26 00)",
    "",
    "Campo ilegal en CDB",
    "Unidad no soportada",
    "Campo no valido en la lista de parametros",
    "Protegido contra escritura",
    "No esta preparado para hacer el cambio, el medio puede ser cambiado",
    "Ha ocurrido encendido, reinicio, o reinicio de bus",
    "Parametros cambiados",
    "La copia no se puede ejecutar desde que la unidad no se desconecto",
    "Error en la secuencia de comandos",
    "Error al sobreescribir una posicion",
    "Tiempo insuficiente para realizar la operacion",
    "Comandos eliminados por otro iniciador",
    "Medio instalado incompatible",  // 30h
    "Formato del medio corrupto",
    "No hay disponible un sustituto de defectos",
    "Duracion de la cinta incorrecta",
    "Error al cerrar",
    "Error en servicios de cierre",
    "La cinta, la tinta o el toner esta defectuoso",
    "Parametros redondeados",
    "Notificacion del evento de estado",
    "Salvado de parametros (PS) no soportado",
    "Medio no presente",
    "Error de posicionamiento secuencial",
    "",
    "Bits no validos en el mensaje de identificacion",
    "La unidad aun no se ha autoconfigurado",
    "Las condiciones para las operaciones en destino, han cambiado",
    "Fallo de RAM (usar 40 NN)",  // 40h
    "La ruta de los datos ha fallado",
    "Encendido o autotest ha fallado",
    "Mensaje de error",
    "Fallo interno del destino",
    "Fallo al re/seleccionar",
    "No se ha completado correctamente el reinicio por software",
    "Error SCSI de paridad",
    "Recibido mensaje de error",
    "Mensaje de error no valido",
    "Error en una fase del comando",
    "Error en una fase de los datos",
    "Fallo autoconfiguracion de la unidad",
    "",
    "Intento de solapamiento de datos",
    "",
    "Error al escribir añadido",  // 50h
    "Error de borrado",
    "Fallo de cartucho",
    "Fallo al cargar o expulsar medio",
    "Fallo de SCSI al sistema",
    "Fallo recurso del sistema",
    "",
    "Imposible recuperar Tabla de Contenidos (TOC)",
    "Generacion no existe",
    "Lectura de bloque actualizado",
    "Peticion de operador o el estado a cambiado",
    "Excepcion de logeo",
    "Ha cambiado el estado RPL",
    "Excedido prediccion del umbral",
    "Bajo consumo activado",
    "",
    "Fallo de lampara",  // 60h
    "Error en la adquisicion de video",
    "Error de la cabeza de escaneo",
    "Encontrado fin del area de datos de usuario",
    "Modo ilegal para esta pista",
    "Fallo de voltaje",
    "Tapa abierto en el alimentador de hojas",
    "Fallo de configuracion",
    "Unidad no configurada",
    "Perdida de datos en la unidad",
    "Informativo, mirar en el log",
    "Ha ocurrido un cambio de estado",
    "Ha ocurrido un fallo de reestructuracion",
    "Ha ocurrido un fallo de recalculacion",
    "Fallo de comandos a la unidad",
    "Intercambio de la clave de proteccion ha fallado",
    "",  // 70h
    "Excepcion de descompresion en ID del algoritmo largo",
    "Cerrado de sesion fallido",
    "Error en control del CD",
};

}  // namespace

// The top three bits of the operation code form its group, which fixes the length. For example 1Bh
// gives 6 bytes, 43h gives 10 and BEh gives 12. Cdb sizes the block by this, and Run passes that
// size on, so a wrong length here would misframe the command.
uint8_t TCDROM::CDBLength(uint8_t opcode) {
  if (opcode < 0x20) return 6;
  if (opcode < 0x60) return 10;
  return 12;
}

// Returns an empty string, not null, for a code past the table's last entry, 73h, so the result
// can go straight into a std::string.
const char* TCDROM::SenseText(uint8_t ASC) {
  return ASC < 0x74 ? kSenseTexts[ASC] : "";
}

// Builds the request from scratch, so nothing of an earlier command survives in Srb. Srb is handed
// back because callers need its residual count and sense area, and the abort needs the same
// request. The request points at C.Data instead of copying it, so that memory must stay valid
// until the command has finished.
bool TCDROM::Run(uint8_t HA, uint8_t Target, uint8_t LUN, const TCommand& C, TSRBExecSCSICmd& Srb) {
  Srb = TSRBExecSCSICmd();
  Srb.HaId = HA;
  Srb.Target = Target;
  Srb.Lun = LUN;
  Srb.BufLen = C.Length;
  Srb.BufPointer = C.Data;
  Srb.CDBLen = uint8_t(C.CDB.size());
  std::memcpy(Srb.CDBByte, C.CDB.data(), C.CDB.size());
  // Without Out the flags keep the default of a fresh request.
  if (C.Out) Srb.Flags = SRB_DIR_OUT;
  bool executed = ExecSCSICommand(Srb);
  // Under RuleA it is enough that the command was executed; the target status is not consulted.
  // Otherwise RuleB decides, and it runs only after a successful execution, so a failed one causes
  // no sense request here.
  return C.RuleA ? executed : executed && RuleB(HA, Target, LUN, Srb);
}

// Counts a check condition as success when the drive's sense key turns out to be 0, meaning that
// there is nothing to report. Any other status fails. RequestSence itself runs under RuleA, which
// keeps this from calling itself without end.
bool TCDROM::RuleB(uint8_t HA, uint8_t Target, uint8_t LUN, const TSRBExecSCSICmd& Srb) {
  if (Srb.TargStat == TARGET_STATUS_GOOD) return true;
  return Srb.TargStat == TARGET_STATUS_CHECK_CONDITION && RequestSence(HA, Target, LUN) == 0;
}

// Applies the error policy first and the event second. A policy that raises therefore leaves
// without calling the event, while the others call it after failure as well as success. With
// ErrorEnable off, a failure shows only in the returned false.
bool TCDROM::Finish(bool ok, uint8_t HA, TSRBExecSCSICmd& Srb, const TErrorMode& E,
                    const TNotifyEvent* Event) {
  if (!ok && ErrorEnable) {
    switch (E.Kind) {
      case TOnError::Nothing:
        break;
      // The abort comes before any report or exception, while Srb still describes the failed
      // request.
      case TOnError::AbortThenNothing:
        ServiceAbort(HA, &Srb);
        break;
      case TOnError::AbortThenSense:
        ServiceAbort(HA, &Srb);
        [[fallthrough]];
      case TOnError::Sense:
        // Takes the sense data delivered with the request itself: the key is the low four bits of
        // byte 2, the additional code is byte 12 and its qualifier byte 13, the positions of the
        // fixed sense format.
        ReportSense(Srb.SenseArea[2] & 0x0F, Srb.SenseArea[12], Srb.SenseArea[13], "");
        break;
      case TOnError::AbortThenRaise:
        ServiceAbort(HA, &Srb);
        [[fallthrough]];
      case TOnError::Raise:
        throw ECDROMError(E.Text, E.Code);
    }
  }
  // Event may be null, for a command that has no event, or may point to a handler nobody has set.
  // Both are passed over.
  if (Event && *Event) (*Event)(this);
  return ok;
}

// The common path for commands whose caller needs nothing from the request afterwards. Methods
// that unpack an answer or check the residual call Run and Finish themselves, with that work in
// between.
bool TCDROM::Simple(uint8_t HA, uint8_t Target, uint8_t LUN, const TCommand& C, const TErrorMode& E,
                    const TNotifyEvent* Event) {
  TSRBExecSCSICmd srb;
  bool ok = Run(HA, Target, LUN, C, srb);
  return Finish(ok, HA, srb, E, Event);
}

// ---- The commands the program uses ----

uint8_t TCDROM::RequestSence(uint8_t HA, uint8_t Target, uint8_t LUN) {
  // Returns the sense key, 0 to 15, or 255 when none was obtained. RuleB relies on 255 differing
  // from 0, so that a failed sense request is not taken for a harmless condition.
  uint8_t data[LOCAL_BUFFER] = {};
  TCommand c{Cdb(0x03), data, 255, false, true};
  // Byte 4 is the allocation length. It must agree with the transfer length given above.
  c.CDB[4] = 255;
  TSRBExecSCSICmd srb;
  uint8_t result = 255;
  if (Run(HA, Target, LUN, c, srb)) {
    uint8_t code = data[0] & 0x7F;
    // With reporting on, the answer is passed to ReportSense at once. With it off, a key is
    // accepted only under response code 70h or 71h, the fixed format for current and deferred
    // errors; the top bit of that byte is a validity flag and is masked off first.
    if (ErrorEnable) {
      result = data[2] & 0x0F;
      ReportSense(result, data[12], data[13], "");
    } else if (code == 0x70 || code == 0x71) {
      result = data[2] & 0x0F;
    }
  }
  if (OnRequestSenceFinish) OnRequestSenceFinish(this);
  return result;
}

// Info is reset before the command runs, so after a failure it holds defaults and not the data of
// a drive asked earlier. With ErrorEnable on, a failure throws and the finish event is not called.
void TCDROM::Inquiry(uint8_t HA, uint8_t Target, uint8_t LUN, TDeviceInfo& Info) {
  uint8_t d[LOCAL_BUFFER] = {};
  TCommand c{Cdb(0x12), d, 36, false, true};
  c.CDB[4] = 36;
  TSRBExecSCSICmd srb;
  Info = TDeviceInfo();
  if (Run(HA, Target, LUN, c, srb)) {
    // Translates the drive's three-bit code into this program's numbering. The index is the top
    // three bits of byte 0, so it cannot leave the table. For example byte 0 = 65h has code 3,
    // which becomes 2, and device type 5.
    static const uint8_t qualifier[8] = {0, 1, 4, 2, 3, 3, 3, 3};
    static const uint8_t format[4] = {1, 0, 2, 3};
    Info.HostAdapter = HA;
    Info.Target = Target;
    Info.Lun = LUN;
    Info.Qualifier = qualifier[d[0] >> 5];
    // Types 0 to 9 keep their number and the higher ones are folded into 10.
    Info.DeviceType = (d[0] & 0x1F) <= 9 ? (d[0] & 0x1F) : 10;
    // Codes 0, 1 and 2 are renumbered to 1, 0 and 2; the test keeps larger ones from indexing past
    // the table and gives them 3.
    Info.ResponseFormat = (d[3] & 0x0F) < 3 ? format[d[3] & 0x0F] : 3;
    // The version fields are masked but not shifted, so their values stay at their bit positions:
    // byte 2 = 45h gives 40h here and 5 for ANSIVersion. VersionHigh overlaps both the ISO and the
    // ECMA bits.
    Info.ISOVersion = d[2] & 0xC0;
    Info.ECMAVersion = d[2] & 0x38;
    Info.VersionHigh = d[2] & 0xF0;
    Info.ANSIVersion = d[2] & 0x07;
    Info.Removable = Bit(d[1], 7);
    Info.AERC = Bit(d[3], 7);
    Info.TrmIOP = Bit(d[3], 6);
    Info.RelAdr = Bit(d[7], 7);
    Info.WBus32 = Bit(d[7], 6);
    Info.WBus16 = Bit(d[7], 5);
    Info.Sync = Bit(d[7], 4);
    Info.Linked = Bit(d[7], 3);
    Info.CmdQue = Bit(d[7], 1);
    Info.SftRe = Bit(d[7], 0);
    // The texts have fixed widths without a terminator, so the lengths are given explicitly.
    // Padding spaces are kept, and a caller comparing names has to allow for them.
    Info.Vendor.assign(reinterpret_cast<const char*>(d + 8), 8);
    Info.Product.assign(reinterpret_cast<const char*>(d + 16), 16);
    Info.Revision.assign(reinterpret_cast<const char*>(d + 32), 4);
  } else if (ErrorEnable) {
    throw ECDROMError("Error al realizar la peticion de informacion.", 0x31200);
  }
  if (OnInquiryFinish) OnInquiryFinish(this);
}

// Asks for mode page 2Ah, the drive's capabilities, and unpacks it. Caps is cleared first, so a
// failure leaves defaults. As in Inquiry, the exception for a failure comes before the finish
// event and prevents it.
void TCDROM::ModeSense(uint8_t HA, uint8_t Target, uint8_t LUN, TCDCapabilities& Caps) {
  uint8_t d[LOCAL_BUFFER] = {};
  TCommand c{Cdb(0x5A), d, 38, false, true};
  // The logical unit number goes into the top three bits of byte 1.
  c.CDB[1] = uint8_t(LUN << 5);
  c.CDB[2] = 0x2A;
  // The 38 bytes cover the 8-byte header, an 8-byte block descriptor and the first 22 bytes of the
  // page. The last field read, at p + 20, then ends exactly at byte 37.
  StoreBE16(&c.CDB[7], 38);
  TSRBExecSCSICmd srb;
  Caps = TCDCapabilities();
  if (Run(HA, Target, LUN, c, srb)) {
    // The page follows the header and the block descriptors; at most 8 + 255 + 22 bytes in,
    // well inside the zeroed local buffer.
    const uint8_t* p = d + 8 + d[7];
    // Indexed by the top three bits of page byte 6, so eight entries cover every value. The
    // reserved codes share the value 5.
    static const uint8_t loading[8] = {0, 1, 2, 5, 3, 4, 5, 5};
    // Bit clocks per sample word, indexed by bits 4 and 5 of page byte 17: 10h gives index 1,
    // hence 16.
    static const uint8_t bck[4] = {32, 16, 24, 24};
    Caps.LoadingMechanism = loading[p[6] >> 5];
    Caps.DigitalPort1 = Bit(p[4], 2);
    Caps.DigitalPort2 = Bit(p[4], 3);
    // Offsets count from the page code at p[0]. The speeds and sizes are big-endian, whatever the
    // host's byte order.
    Caps.MaxReadSpeed = LoadBE16(p + 8);
    Caps.CurrentReadSpeed = LoadBE16(p + 14);
    Caps.MaxWriteSpeed = LoadBE16(p + 18);
    Caps.CurrentWriteSpeed = LoadBE16(p + 20);
    Caps.BufferSize = LoadBE16(p + 12);
    Caps.SeparateVolume = Bit(p[7], 0);
    Caps.SeparateChannelMute = Bit(p[7], 1);
    Caps.VolumeLevels = LoadBE16(p + 10);
    Caps.BCKF = Bit(p[17], 1);
    Caps.RCK = Bit(p[17], 2);
    Caps.LSBF = Bit(p[17], 3);
    Caps.BCKLength = bck[(p[17] >> 4) & 3];
    Caps.CDRWrite = Bit(p[3], 0);
    Caps.CDRWWrite = Bit(p[3], 1);
    Caps.TestWrite = Bit(p[3], 2);
    Caps.CDRRead = Bit(p[2], 0);
    Caps.CDRWRead = Bit(p[2], 1);
    Caps.Method2 = Bit(p[2], 2);
    Caps.Mode2Form2 = Bit(p[4], 5);
    Caps.Mode2Form1 = Bit(p[4], 4);
    Caps.MultiSession = Bit(p[4], 6);
    Caps.UPC = Bit(p[5], 6);
    Caps.ISRC = Bit(p[5], 5);
    Caps.ReadBarCode = Bit(p[5], 7);
    Caps.SlotSelection = Bit(p[7], 3);
    Caps.DiscPresent = Bit(p[7], 2);
    Caps.Eject = Bit(p[6], 3);
    Caps.Lock = Bit(p[6], 0);
    Caps.LockState = Bit(p[6], 1);
    Caps.PreventJumper = Bit(p[6], 2);
    Caps.C2Pointers = Bit(p[5], 4);
    Caps.CDDACommands = Bit(p[5], 0);
    Caps.CDDAStreamAccurate = Bit(p[5], 1);
    Caps.RWSupported = Bit(p[5], 2);
    Caps.RWDeinterleaved = Bit(p[5], 3);
    Caps.AudioPlay = Bit(p[4], 0);
    Caps.Composite = Bit(p[4], 1);
  } else if (ErrorEnable) {
    throw ECDROMError("Error al realizar Modo Sense", 0x35A00);
  }
  if (OnModeSenseFinish) OnModeSenseFinish(this);
}

// EndLBA is exclusive: 100 to 116 reads 16 sectors and needs 32768 bytes. A bad count or a small
// buffer throws, but a block address outside the command's field returns false without sending
// anything, and the finish event is still called. It keeps its own error handling instead of using
// Finish: a failed command is aborted and not reported from here.
bool TCDROM::Read12(uint8_t HA, uint8_t Target, uint8_t LUN, int64_t StartLBA, int64_t EndLBA,
                    std::span<uint8_t> Buffer) {
  // 64-bit arithmetic: a 32-bit End - Start could overflow.
  const int64_t count = EndLBA - StartLBA;
  // The limit keeps the byte count within a signed 32-bit value: 1048575 sectors are 2147481600
  // bytes, and one more would make 2^31.
  if (count < 0 || count > 1048575) {
    char msg[128];
    std::snprintf(msg, sizeof msg, "Read12: a count of %lld sectors is out of range",
                  static_cast<long long>(count));
    throw ECDROMError(msg, 0x3A800);
  }
  CheckBuffer(Buffer.size(), uint64_t(count) * SECTOR, "Read12");
  bool ok = false;
  TSRBExecSCSICmd srb;
  // A block beyond the command's 32-bit field fails instead of wrapping to another block.
  const int64_t last = count ? EndLBA - 1 : StartLBA;
  // Tests the last sector and not EndLBA, because an exclusive end of 100000000h is still valid
  // when the final sector is FFFFFFFFh.
  if (StartLBA >= 0 && last <= int64_t(0xFFFFFFFF)) {
    TCommand c{Cdb(0xA8), Buffer.data(), uint32_t(count * SECTOR), false, false};
    StoreBE32(&c.CDB[2], uint32_t(StartLBA));
    StoreBE32(&c.CDB[6], uint32_t(count));
    ok = Run(HA, Target, LUN, c, srb);
    // A short transfer would leave stale bytes in the caller's buffer.
    if (ok && srb.Residual != 0) ok = false;
    // Reached only when a command was really issued, so srb is a request that can be aborted.
    if (!ok && ErrorEnable) ServiceAbort(HA, &srb);
  }
  if (OnReadCDFinish) OnReadCDFinish(this);
  return ok;
}

// Splits by 75 frames a second and 4500 a minute, without the 150-frame lead-in offset, so LBA 0
// is 0:0:0. For 10000: 2 minutes take 9000, 13 seconds take 975, and 25 frames remain. Minutes
// must fit a byte, so the valid range is 0 to 1151999.
void TCDROM::LBA2MSF(int32_t LBA, TMSF& MSF) {
  int32_t m = LBA / 4500;
  int32_t s = (LBA - m * 4500) / 75;
  MSF.Minutes = uint8_t(m);
  MSF.Seconds = uint8_t(s);
  MSF.Frames = uint8_t(LBA - m * 4500 - s * 75);
}

// Inverse of LBA2MSF on a value packed by PackMSF, minutes in the lowest byte. 00190D02h is 2
// minutes, 13 seconds and 25 frames: 9000 + 975 + 25 = 10000.
int32_t TCDROM::MSF2LBA(uint32_t MSF) {
  return int32_t(MSF & 0xFF) * 4500 + int32_t((MSF >> 8) & 0xFF) * 75 + int32_t((MSF >> 16) & 0xFF);
}

// Minutes go lowest, then seconds, then frames. Packed values therefore do not sort by time;
// convert them with MSF2LBA before comparing.
uint32_t TCDROM::PackMSF(const TMSF& MSF) {
  return MSF.Minutes | (uint32_t(MSF.Seconds) << 8) | (uint32_t(MSF.Frames) << 16);
}

// The message shown comes from ASC alone; the other codes reach only the EnError handler. The box
// comes first, and when none is installed the handler is still called, so a program without a user
// interface can learn of the error. A code without a text gives an empty message.
void TCDROM::ReportSense(uint8_t SK, uint8_t ASC, uint8_t ASCQ, const std::string& Text) {
  std::string text = SenseText(ASC);
  // A plain box with no owner: the system's default caption and an OK button.
  if (IMessageBoxUI* ui = InstalledMessageBoxUI()) ui->Show(text, TMsgKind::Error, mbOK, "Error");
  if (EnError) EnError(SK, ASC, ASCQ, text);
}

// ---- The further command set ----

bool TCDROM::TestUnitReady(uint8_t HA, uint8_t Target, uint8_t LUN) {
  // Transfers no data; the answer lies wholly in the command's status. A drive that is not ready
  // has its sense reported and does not raise an exception.
  return Simple(HA, Target, LUN, {Cdb(0x00)}, {TOnError::Sense}, &OnTestUnitReadyFinish);
}

// Sends the same command as TestUnitReady, but with the default error mode and no event, for
// callers that only want the answer. RuleB may still request the sense, which is reported while
// ErrorEnable is on.
bool TCDROM::HayCDMetido(uint8_t HA, uint8_t Target, uint8_t LUN) {
  uint8_t d[LOCAL_BUFFER] = {};
  return Simple(HA, Target, LUN, {Cdb(0x00), d, 14}, {}, nullptr);
}

// The answer goes straight into the caller's buffer, which must hold the full 2048 bytes even if
// the chosen structure is shorter. The address and layer fields stay zero.
bool TCDROM::ReadDVDStructure(uint8_t HA, uint8_t Target, uint8_t LUN, uint8_t Format,
                              std::span<uint8_t> Buffer) {
  CheckBuffer(Buffer.size(), 2048, "ReadDVDStructure");
  TCommand c{Cdb(0xAD), Buffer.data(), 2048};
  c.CDB[7] = Format;
  StoreBE16(&c.CDB[8], 2048);
  return Simple(HA, Target, LUN, c,
                {TOnError::Raise, 0x3BE00, "Error al ejecutar comando \"Read DVD Structure\"."}, nullptr);
}

// True locks the medium in the drive, and the lock remains until a call with false or a reset of
// the drive.
bool TCDROM::PreventAllowRemoveMedium(uint8_t HA, uint8_t Target, uint8_t LUN, bool Prevent) {
  TCommand c{Cdb(0x1E)};
  c.CDB[4] = Prevent ? 1 : 0;
  return Simple(HA, Target, LUN, c,
                {TOnError::Raise, 0x3BE00, "Error al ejecutar comando \"PreventAllowRemoveMedium\"."},
                nullptr);
}

bool TCDROM::Seek6(uint8_t HA, uint8_t Target, uint8_t LUN, uint32_t LBA) {
  TCommand c{Cdb(0x0B)};
  // The 6-byte form has 21 address bits. The mask keeps the top three bits of byte 1 clear, so
  // blocks from 200000h upwards need Seek10.
  StoreBE24(&c.CDB[1], LBA & 0x1FFFFF);
  return Simple(HA, Target, LUN, c, {TOnError::Raise, 0x3BE00, "Error al ejecutar comando \"Seek6\""},
                nullptr);
}

bool TCDROM::Seek10(uint8_t HA, uint8_t Target, uint8_t LUN, uint32_t LBA) {
  TCommand c{Cdb(0x2B)};
  StoreBE32(&c.CDB[2], LBA);
  return Simple(HA, Target, LUN, c, {TOnError::Sense}, nullptr);
}

bool TCDROM::SetLimits(uint8_t HA, uint8_t Target, uint8_t LUN, bool ReadInhibit, bool WriteInhibit,
                       uint32_t StartLBA, uint32_t EndLBA) {
  TCommand c{Cdb(0x33)};
  // The unit number fills the top three bits and the two flags the lowest: unit 1 with both
  // inhibits gives 32 + 2 + 1 = 35.
  c.CDB[1] = uint8_t((ReadInhibit ? 2 : 0) + (WriteInhibit ? 1 : 0) + LUN * 32);
  StoreBE32(&c.CDB[2], StartLBA);
  // The command takes a length and not an end, so EndLBA is exclusive. The difference must be
  // below 65536 to fit the two-byte field.
  StoreBE16(&c.CDB[7], EndLBA - StartLBA);
  return Simple(HA, Target, LUN, c, {TOnError::Raise, 0x3BE00, "Error al ejecutar comando \"SetLimits\""},
                nullptr);
}

// Like Read12 with an exclusive end, but the 10-byte command's count field limits a call to 65535
// sectors, and a start outside 32 bits throws instead of returning false.
bool TCDROM::Read10(uint8_t HA, uint8_t Target, uint8_t LUN, int64_t StartLBA, int64_t EndLBA,
                    std::span<uint8_t> Buffer) {
  const int64_t count = EndLBA - StartLBA;
  if (count < 0 || count > 0xFFFF || StartLBA < 0 || StartLBA > int64_t(0xFFFFFFFF))
    throw ECDROMError("Read10: the block range is out of range", 0x32800);
  CheckBuffer(Buffer.size(), uint64_t(count) * SECTOR, "Read10");
  TCommand c{Cdb(0x28), Buffer.data(), uint32_t(count * SECTOR)};
  StoreBE32(&c.CDB[2], uint32_t(StartLBA));
  StoreBE16(&c.CDB[7], uint32_t(count));
  TSRBExecSCSICmd srb;
  // A transfer that ended short counts as a failure, since the end of the buffer would not hold
  // data from the disc. The residual is looked at only after Run has succeeded.
  bool ok = Run(HA, Target, LUN, c, srb) && srb.Residual == 0;
  return Finish(ok, HA, srb, {TOnError::AbortThenNothing}, &OnReadCDFinish);
}

bool TCDROM::ReadCapacity(uint8_t HA, uint8_t Target, uint8_t LUN, uint32_t LBA, TCapacity& Cap) {
  uint8_t d[LOCAL_BUFFER] = {};
  TCommand c{Cdb(0x25), d, 8};
  StoreBE32(&c.CDB[2], LBA);
  TSRBExecSCSICmd srb;
  bool ok = Run(HA, Target, LUN, c, srb);
  // The first word of the answer is the address of the last block, not the number of blocks; the
  // second is the block length. Cap is assigned before Finish, which may throw, so even then it
  // holds no old values.
  Cap = ok ? TCapacity{LoadBE32(d), LoadBE32(d + 4)} : TCapacity();
  return Finish(ok, HA, srb, {TOnError::Raise, 0x3BE00, "Error al ejecutar comando \"LeerCapacidad\"."},
                &OnReadCDFinish);
}

bool TCDROM::ReadSubChannel(uint8_t HA, uint8_t Target, uint8_t LUN, uint8_t Format, uint8_t Track,
                            TSubChannel& Info) {
  // Answer lengths for formats 0 to 3. Any other format asks for the full 48 bytes, and the test
  // below keeps it from indexing past the table.
  static const uint8_t alloc[4] = {48, 16, 24, 24};
  uint8_t d[LOCAL_BUFFER] = {};
  const uint8_t len = Format < 4 ? alloc[Format] : 48;
  TCommand c{Cdb(0x42), d, len};
  c.CDB[1] = 0x02;  // MSF
  c.CDB[2] = 0x40;  // sub-Q
  c.CDB[3] = Format;
  c.CDB[6] = Track;
  StoreBE16(&c.CDB[7], len);
  TSRBExecSCSICmd srb;
  bool ok = Run(HA, Target, LUN, c, srb);
  Info = TSubChannel();
  if (ok) {
    Info.Raw.assign(d, d + len);
    Info.AudioStatus = d[1];
    Info.Format = d[4];
    Info.AdrControl = d[5];
    Info.Track = d[6];
    Info.Index = d[7];
    // Bytes 8 and 12 are the unused high bytes of the two addresses. These fields have meaning for
    // position answers; in formats 2 and 3 the same area carries the catalogue number or the ISRC.
    Info.Absolute = {d[9], d[10], d[11]};
    Info.Relative = {d[13], d[14], d[15]};
    // Bit 7 of byte 8 says that the drive really found the code. Without it the text stays empty.
    // A catalogue number has 13 digits, an ISRC 12 characters.
    if (d[8] & 0x80 && Format == 2) Info.Catalog.assign(reinterpret_cast<char*>(d + 9), 13);
    if (d[8] & 0x80 && Format == 3) Info.ISRC.assign(reinterpret_cast<char*>(d + 9), 12);
  }
  return Finish(ok, HA, srb, {TOnError::Raise, 0x34200, "Error al leer el Subcanal"},
                &OnReadSubChannelFinish);
}

// Works in two stages. RuleA lets the data through to the caller as soon as the command was
// executed, and the status is judged afterwards. There is no result, so a caller learns of a
// failure through the sense report alone; when the command was not executed, Buffer is left
// untouched.
void TCDROM::GetConfiguration(uint8_t HA, uint8_t Target, uint8_t LUN, uint16_t Feature,
                              std::span<uint8_t> Buffer) {
  CheckBuffer(Buffer.size(), 36, "GetConfiguration");
  uint8_t d[LOCAL_BUFFER] = {};
  TCommand c{Cdb(0x46), d, 36};
  c.CDB[1] = 0x02;  // the one feature named
  StoreBE16(&c.CDB[2], Feature);
  StoreBE16(&c.CDB[7], 36);
  c.RuleA = true;
  TSRBExecSCSICmd srb;
  bool executed = Run(HA, Target, LUN, c, srb);
  if (executed) std::memcpy(Buffer.data(), d, 36);
  bool ok = executed && RuleB(HA, Target, LUN, srb);
  if (!ok && ErrorEnable) RequestSence(HA, Target, LUN);  // which reports the sense
}

bool TCDROM::ReadTrackInformation(uint8_t HA, uint8_t Target, uint8_t LUN, uint8_t AddressType,
                                  uint32_t LBAOrTrack, TTrackInfo& Info) {
  uint8_t d[LOCAL_BUFFER] = {};
  TCommand c{Cdb(0x52), d, 36};
  // Tells the drive how to read the next field: as a block address, a track number or a session
  // number.
  c.CDB[1] = AddressType;
  StoreBE32(&c.CDB[2], LBAOrTrack);
  StoreBE16(&c.CDB[7], 36);
  TSRBExecSCSICmd srb;
  bool ok = Run(HA, Target, LUN, c, srb);
  Info = TTrackInfo();
  if (ok) {
    Info.Raw.assign(d, d + 36);
    // The high bytes of track and session were added at the end of the answer, at 32 and 33, which
    // is why 36 bytes are requested. d[32] = 1 with d[2] = 3 gives track 259.
    Info.Track = uint16_t((d[32] << 8) | d[2]);
    Info.Session = uint16_t((d[33] << 8) | d[3]);
    Info.TrackMode = d[5] & 0x0F;
    Info.DataMode = d[6] & 0x0F;
    Info.StartLBA = LoadBE32(d + 8);
    Info.NextWritable = LoadBE32(d + 12);
    Info.FreeBlocks = LoadBE32(d + 16);
    Info.PacketSize = LoadBE32(d + 20);
    Info.TrackSize = LoadBE32(d + 24);
  }
  return Finish(ok, HA, srb, {TOnError::Sense}, nullptr);
}

// Sends three requests: the tracks by block address, the same tracks by MSF, and the raw full TOC.
// A failed one does not stop the later ones, so TOC may be partly filled when the result is false;
// true means that all three succeeded.
bool TCDROM::ReadTOC(uint8_t HA, uint8_t Target, uint8_t LUN, TTOC& TOC) {
  TOC = TTOC();
  // Up to 100 track descriptors of 8 bytes after a 4-byte header.
  constexpr uint16_t tocLen = 4 + 8 * 101;
  uint8_t d[LOCAL_BUFFER] = {};
  // Shares d between the requests, hence the clearing, which keeps one answer from showing through
  // in the next. Each caller must take what it needs before the next request. No event is passed
  // to Finish, so that the finish event comes once, at the end.
  auto request = [&](bool msf, uint8_t format) {
    std::memset(d, 0, sizeof d);
    TCommand c{Cdb(0x43), d, tocLen};
    c.CDB[1] = msf ? 0x02 : 0x00;
    c.CDB[2] = format;
    StoreBE16(&c.CDB[7], tocLen);
    TSRBExecSCSICmd srb;
    bool ok = Run(HA, Target, LUN, c, srb);
    Finish(ok, HA, srb, {TOnError::Sense}, nullptr);
    return ok;
  };
  bool ok = request(false, 0);
  if (ok) {
    TOC.FirstTrack = d[2];
    TOC.LastTrack = d[3];
    // The length word does not count itself but does count the first and last track bytes. Ten
    // tracks and the lead-out give 90: (90 - 2) / 8 = 11 descriptors. A word below 2 gives none,
    // and the cap of 101 keeps the loop inside the requested 812 bytes whatever the drive claims.
    size_t n = std::min<size_t>((LoadBE16(d) >= 2 ? LoadBE16(d) - 2 : 0) / 8, 101);
    for (size_t i = 0; i < n; ++i) {
      const uint8_t* t = d + 4 + 8 * i;
      TTOCTrack tr;
      tr.AdrControl = t[1];
      tr.Track = t[2];
      tr.LBA = LoadBE32(t + 4);
      TOC.Tracks.push_back(tr);
    }
  }
  if (request(true, 0)) {
    // Adds the times to the entries of the first answer, pairing by position and confirming by
    // track number; an entry that does not match keeps its default time. If the first request
    // failed, the list is empty and nothing happens.
    for (size_t i = 0; i < TOC.Tracks.size(); ++i) {
      const uint8_t* t = d + 4 + 8 * i;
      if (t[2] == TOC.Tracks[i].Track) TOC.Tracks[i].MSF = {t[5], t[6], t[7]};
    }
  } else {
    ok = false;
  }
  if (request(false, 2)) {
    TOC.FirstSession = d[2];
    TOC.LastSession = d[3];
    // Limits the drive's stated length to the 808 bytes that can follow the header. The
    // descriptors are stored undecoded.
    size_t len = std::min<size_t>(LoadBE16(d) >= 2 ? LoadBE16(d) - 2 : 0, tocLen - 4);
    TOC.FullTOC.assign(d + 4, d + 4 + len);
  } else {
    ok = false;
  }
  if (OnReadTOCFinish) OnReadTOCFinish(this);
  return ok;
}

bool TCDROM::ReadATIP(uint8_t HA, uint8_t Target, uint8_t LUN, TATIP& ATIP) {
  uint8_t d[LOCAL_BUFFER] = {};
  TCommand c{Cdb(0x43), d, 48};
  c.CDB[1] = 0x02;
  // Format 4 selects the ATIP, the information pressed into the groove of recordable discs.
  c.CDB[2] = 0x04;
  StoreBE16(&c.CDB[7], 48);
  TSRBExecSCSICmd srb;
  bool ok = Run(HA, Target, LUN, c, srb);
  ATIP = TATIP();
  if (ok) {
    ATIP.Raw.assign(d, d + 48);
    // Positions count from the start of the answer, with its 4-byte header included. Raw keeps all
    // 48 bytes for the fields not unpacked here.
    ATIP.LeadInStart = {d[12], d[13], d[14]};
    ATIP.LeadOutStart = {d[16], d[17], d[18]};
  }
  return Finish(ok, HA, srb, {TOnError::Raise, 0x34300, "Error al leer ATIP"}, nullptr);
}

// Runs under RuleA, so an executed command counts as success whatever its target status. Info is
// replaced before Finish can throw.
bool TCDROM::ReadDiscInformation(uint8_t HA, uint8_t Target, uint8_t LUN, TDiscInfo& Info) {
  uint8_t d[LOCAL_BUFFER] = {};
  TCommand c{Cdb(0x51), d, 50, false, true};
  StoreBE16(&c.CDB[7], 50);
  TSRBExecSCSICmd srb;
  bool ok = Run(HA, Target, LUN, c, srb);
  Info = TDiscInfo();
  if (ok) {
    Info.Raw.assign(d, d + 50);
    // Keeps the whole byte, in which the disc state, the state of the last session and the
    // erasable flag are packed; a caller has to mask out what it wants.
    Info.Status = d[2];
    Info.FirstTrack = d[3];
    Info.Sessions = d[4];
    Info.FirstTrackLastSession = d[5];
    Info.LastTrackLastSession = d[6];
    Info.DiscType = d[8];
  }
  return Finish(ok, HA, srb, {TOnError::Raise, 0x35A00, "Error al pedir Informacion del CD"}, nullptr);
}

// The caller supplies the complete parameter list, and the type fixes its size at 16 bytes. It is
// copied because the transfer description takes a pointer to writable memory.
bool TCDROM::ModeSelect10_Errores(uint8_t HA, uint8_t Target, uint8_t LUN,
                                  std::span<const uint8_t, 16> Parameters) {
  uint8_t d[16];
  std::memcpy(d, Parameters.data(), 16);
  TCommand c{Cdb(0x55), d, 16, true};
  c.CDB[1] = 0x10;  // page format
  StoreBE16(&c.CDB[7], 16);
  return Simple(HA, Target, LUN, c, {}, &OnModeSenseFinish);
}

bool TCDROM::ModeSelectEscribir(uint8_t HA, uint8_t Target, uint8_t LUN, const TWriteParameters& P) {
  // Mode parameter header (8 bytes) and the write parameters page 05h (52 bytes).
  uint8_t d[60] = {};
  // The header before the page stays zero, which announces no block descriptors, so the page must
  // start directly after it.
  uint8_t* p = d + 8;
  p[0] = 0x05;
  // The number of bytes after this one: 50, which with these two makes the 52-byte page and with
  // the header the 60 bytes sent.
  p[1] = 0x32;
  // Flags and write type share a byte: buffer underrun protection, test write and type 1 give 40h
  // + 10h + 1 = 51h. The mask keeps a large WriteType from altering the flags.
  p[2] = uint8_t((P.BufferUnderrunFree ? 0x40 : 0) | (P.TestWrite ? 0x10 : 0) | (P.WriteType & 0x0F));
  // The top two bits say whether a further session may follow; the low four hold the track mode.
  p[3] = uint8_t((P.MultiSession ? 0xC0 : 0) | (P.TrackMode & 0x0F));
  p[4] = P.DataBlockType & 0x0F;
  p[8] = P.SessionFormat;
  // Multi-byte fields are stored highest byte first.
  p[10] = uint8_t(P.PacketSize >> 24);
  p[11] = uint8_t(P.PacketSize >> 16);
  p[12] = uint8_t(P.PacketSize >> 8);
  p[13] = uint8_t(P.PacketSize);
  p[14] = uint8_t(P.AudioPauseLength >> 8);
  p[15] = uint8_t(P.AudioPauseLength);
  TCommand c{Cdb(0x55), d, sizeof d, true};
  c.CDB[1] = 0x10;
  StoreBE16(&c.CDB[7], sizeof d);
  return Simple(HA, Target, LUN, c, {TOnError::Sense}, &OnModeSenseFinish);
}

bool TCDROM::SendCuesheet(uint8_t HA, uint8_t Target, uint8_t LUN, std::span<const uint8_t> CueSheet) {
  std::vector<uint8_t> d(CueSheet.begin(), CueSheet.end());
  TCommand c{Cdb(0x5D), d.data(), uint32_t(d.size()), true};
  // The length field has three bytes, so the sheet must be smaller than 16 MiB. It has to equal
  // the transfer length set above.
  StoreBE24(&c.CDB[6], uint32_t(d.size()));
  return Simple(HA, Target, LUN, c, {TOnError::Sense}, &OnModeSenseFinish);
}

bool TCDROM::ModeSense_Errores(uint8_t HA, uint8_t Target, uint8_t LUN, std::span<uint8_t> Page) {
  CheckBuffer(Page.size(), 30, "ModeSense_Errores");
  uint8_t d[LOCAL_BUFFER] = {};
  TCommand c{Cdb(0x5A), d, 30};
  c.CDB[1] = uint8_t(LUN << 5);
  c.CDB[2] = 0x01;
  StoreBE16(&c.CDB[7], 30);
  TSRBExecSCSICmd srb;
  bool ok = Run(HA, Target, LUN, c, srb);
  // Copied even after a failure, and before Finish, which may throw. The local buffer was zeroed,
  // so the caller gets zeros where nothing arrived; the result must be checked before the page is
  // used.
  std::memcpy(Page.data(), d, 30);
  return Finish(ok, HA, srb,
                {TOnError::Raise, 0x35A00, "Error al realizar modo sense de correccion de errores"},
                &OnModeSenseFinish);
}

void TCDROM::BorrarCDRW(uint8_t HA, uint8_t Target, uint8_t LUN, uint8_t BlankType, uint32_t Start) {
  TCommand c{Cdb(0xA1)};
  // Bit 4 makes the drive answer at once and blank in the background, so a return from here does
  // not mean that the disc is ready. The mask keeps BlankType within its three bits: type 1 gives
  // 11h.
  c.CDB[1] = uint8_t((BlankType & 0x07) | 0x10);  // immediate
  StoreBE32(&c.CDB[2], Start);
  TSRBExecSCSICmd srb;
  Run(HA, Target, LUN, c, srb);  // the outcome is not looked at
  if (OnModeSenseFinish) OnModeSenseFinish(this);
}

bool TCDROM::ReadCDMSF(uint8_t HA, uint8_t Target, uint8_t LUN, const TMSF& Start, const TMSF& End,
                       std::span<uint8_t> Buffer) {
  // End is exclusive: 0:2:0 to 0:2:16 is 16 sectors, 32768 bytes. Three byte-sized fields cannot
  // exceed 1166880 sectors, so the byte count below fits 32 unsigned bits.
  int64_t count = int64_t(MSF2LBA(PackMSF(End))) - MSF2LBA(PackMSF(Start));
  if (count < 0) throw ECDROMError("ReadCDMSF: the end lies before the start", 0x3B900);
  CheckBuffer(Buffer.size(), uint64_t(count) * SECTOR, "ReadCDMSF");
  TCommand c{Cdb(0xB9), Buffer.data(), uint32_t(count * SECTOR)};
  PutMSF(c.CDB, 3, Start);
  PutMSF(c.CDB, 6, End);
  c.CDB[9] = 0x10;  // user data
  return Simple(HA, Target, LUN, c, {TOnError::Raise, 0x3B900, "Error al leer en formato MSF."},
                &OnReadCDMSFFinish);
}

// Reads sectors in a form chosen by the caller: Byte9 and Byte10 select the parts delivered, and
// SectorSize must be the size that results from them, because the buffer check and the transfer
// length rest on it. 27 sectors of 2352 bytes need 63504.
bool TCDROM::ReadCD(uint8_t HA, uint8_t Target, uint8_t LUN, uint32_t StartLBA, uint32_t Count, uint8_t Byte9,
                    uint8_t Byte10, uint32_t SectorSize, std::span<uint8_t> Buffer) {
  // Masked to the 24 bits of the command's count field, here and below alike, so that the transfer
  // length and the command describe the same number of sectors.
  uint64_t len = uint64_t(Count & 0xFFFFFF) * SectorSize;
  if (len > 0x7FFFFFFF) throw ECDROMError("ReadCD: the transfer is too large", 0x3BE00);
  CheckBuffer(Buffer.size(), len, "ReadCD");
  TCommand c{Cdb(0xBE), Buffer.data(), uint32_t(len)};
  StoreBE32(&c.CDB[2], StartLBA);
  StoreBE24(&c.CDB[6], Count & 0xFFFFFF);
  c.CDB[9] = Byte9;
  c.CDB[10] = Byte10;
  TSRBExecSCSICmd srb;
  bool ok = Run(HA, Target, LUN, c, srb) && srb.Residual == 0;
  return Finish(ok, HA, srb, {TOnError::AbortThenSense}, &OnReadCDFinish);
}

bool TCDROM::Write10(uint8_t HA, uint8_t Target, uint8_t LUN, uint32_t StartLBA, uint16_t Count,
                     std::span<const uint8_t> Buffer) {
  CheckBuffer(Buffer.size(), uint64_t(Count) * SECTOR, "Write10");
  // The cast is needed because reads and writes share one pointer type. The out direction set here
  // makes the buffer the source of the transfer.
  TCommand c{Cdb(0x2A), const_cast<uint8_t*>(Buffer.data()), uint32_t(Count) * SECTOR, true};
  StoreBE32(&c.CDB[2], StartLBA);
  StoreBE16(&c.CDB[7], Count);
  return Simple(HA, Target, LUN, c, {TOnError::Sense}, &OnReadCDFinish);
}

// With the immediate bit the drive answers before its cache is written out. True means that the
// command was accepted, not that the data is on the disc.
bool TCDROM::SynchronizeCache(uint8_t HA, uint8_t Target, uint8_t LUN, uint32_t LBA, uint16_t Count) {
  TCommand c{Cdb(0x35)};
  c.CDB[1] = 0x02;  // immediate
  StoreBE32(&c.CDB[2], LBA);
  StoreBE16(&c.CDB[7], Count);
  return Simple(
      HA, Target, LUN, c,
      {TOnError::AbortThenRaise, 0x3BE00, "Ha ocurrido un error al realizar el comando de sincronizar cache"},
      nullptr);
}

// Closing also goes on after the return, because of the immediate bit. Function selects what is
// closed, and Track matters when that is a single track.
bool TCDROM::CloseSessionTrack(uint8_t HA, uint8_t Target, uint8_t LUN, uint8_t Function, uint16_t Track) {
  TCommand c{Cdb(0x5B)};
  c.CDB[1] = 0x01;  // immediate
  c.CDB[2] = Function;
  StoreBE16(&c.CDB[4], Track);
  return Simple(HA, Target, LUN, c,
                {TOnError::AbortThenRaise, 0x3BE00,
                 "Ha ocurrido un error al realizar el comando de cerrar pista/sesion"},
                nullptr);
}

// The start goes into bytes 3 to 5 and the end into 6 to 8, directly behind each other. True means
// that playing has begun.
bool TCDROM::PlayAudioMSF(uint8_t HA, uint8_t Target, uint8_t LUN, const TMSF& Start, const TMSF& End) {
  TCommand c{Cdb(0x47)};
  PutMSF(c.CDB, 3, Start);
  PutMSF(c.CDB, 6, End);
  return Simple(HA, Target, LUN, c,
                {TOnError::Raise, 0x34700, "Error al intentar reproducir la pista de audio.\""},
                &OnPlayAudioMSFFinish);
}

bool TCDROM::PlayAudioTrack(uint8_t HA, uint8_t Target, uint8_t LUN, uint8_t StartTrack, uint8_t EndTrack) {
  TCommand c{Cdb(0x48)};
  c.CDB[4] = StartTrack;
  c.CDB[5] = 0;  // start index
  c.CDB[7] = EndTrack;
  c.CDB[8] = 1;  // end index
  return Simple(HA, Target, LUN, c,
                {TOnError::Raise, 0x34800, "Error al intentar reproducir la pista de audio.\""},
                &OnPlayAudioTrackFinish);
}

bool TCDROM::PauseResume(uint8_t HA, uint8_t Target, uint8_t LUN, bool Resume) {
  TCommand c{Cdb(0x4B)};
  // One bit selects the direction: 1 resumes and 0 pauses.
  c.CDB[8] = Resume ? 1 : 0;
  return Simple(HA, Target, LUN, c,
                {TOnError::Raise, 0x34B00, "Error al intentar pausar la pista de audio.\""},
                &OnPauseResumeFinish);
}

// The 12-byte form, with room for a 32-bit length. Length is a number of sectors, not an end
// address as in PlayAudioMSF.
bool TCDROM::PlayAudio(uint8_t HA, uint8_t Target, uint8_t LUN, uint32_t StartLBA, uint32_t Length) {
  TCommand c{Cdb(0xA5)};
  StoreBE32(&c.CDB[2], StartLBA);
  StoreBE32(&c.CDB[6], Length);
  return Simple(HA, Target, LUN, c,
                {TOnError::Raise, 0x3A500, "No se ha podido reproducir la pista audio seleccionada."},
                &OnPlayAudioFinish);
}

bool TCDROM::SetStartStopUnit(uint8_t HA, uint8_t Target, uint8_t LUN, uint8_t Mode) {
  TCommand c{Cdb(0x1B)};
  // Passed on unchanged. Bit 0 is start and bit 1 is load/eject, so 0 stops the disc, 1 starts it,
  // 2 ejects it and 3 loads it.
  c.CDB[4] = Mode;
  return Simple(HA, Target, LUN, c, {TOnError::Raise, 0x31B00, "Error al intentar arrancar/parar la unidad"},
                &OnSetStartStopUnitFinish);
}

// Speeds are in kilobytes per second, not in multiples of the single speed, and FFFFh asks for the
// fastest.
bool TCDROM::SetCDSpeed(uint8_t HA, uint8_t Target, uint8_t LUN, uint16_t ReadSpeed, uint16_t WriteSpeed) {
  TCommand c{Cdb(0xBB)};
  StoreBE16(&c.CDB[2], ReadSpeed);
  StoreBE16(&c.CDB[4], WriteSpeed);
  return Simple(HA, Target, LUN, c, {}, &OnSetCDSpeedFinish);
}

// Reports through the event of SetCDSpeed, as the two methods after it do, so a handler cannot
// tell from the event alone which command has finished.
bool TCDROM::LoadUnload(uint8_t HA, uint8_t Target, uint8_t LUN, uint8_t Bits) {
  TCommand c{Cdb(0xA6)};
  c.CDB[1] = 0x01;  // immediate
  c.CDB[4] = Bits;
  c.CDB[8] = 0;  // slot
  return Simple(HA, Target, LUN, c, {TOnError::Raise, 0x3BB00, "Error al abrir bandeja."},
                &OnSetCDSpeedFinish);
}

// Uses the same operation code as SendCuesheet but transfers no data.
bool TCDROM::SendEvent(uint8_t HA, uint8_t Target, uint8_t LUN) {
  TCommand c{Cdb(0x5D)};
  c.CDB[1] = 0x01;  // immediate
  return Simple(HA, Target, LUN, c, {TOnError::Raise, 0x3BB00, "Error al enviar evento."},
                &OnSetCDSpeedFinish);
}

// When the drive reaches TriggerLBA it goes on reading ahead from ReadAheadLBA, which helps where
// playback is known to jump.
bool TCDROM::SetReadAhead(uint8_t HA, uint8_t Target, uint8_t LUN, uint32_t TriggerLBA,
                          uint32_t ReadAheadLBA) {
  TCommand c{Cdb(0xA7)};
  StoreBE32(&c.CDB[2], TriggerLBA);
  StoreBE32(&c.CDB[6], ReadAheadLBA);
  return Simple(HA, Target, LUN, c, {TOnError::Raise, 0x3BB00, "Error al establecer \"Read Ahead\"."},
                &OnSetCDSpeedFinish);
}
