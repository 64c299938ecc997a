// The texts of the MCI error codes, as the user reads them in a message box: in German when the
// user's locale is German, in English otherwise.
#include <cstdio>
#include <cstring>

#include <mmsystem/MMSystem.h>

#include "UserLanguage.h"

namespace {

// Turns an error code into a null-terminated message in a buffer that the caller supplies.
// mciGetErrorStringA settles the language once, has FindText search the constant table, and lets
// FormatUnknown build a sentence around the number when no row matches. Whichever text results is
// measured in bytes, shortened by FittingBytes if the buffer is too small, and copied out. The
// table never changes and the built sentence lives on the stack of the call, so nothing written
// here outlasts a call except the caller's buffer.
struct TErrorText {
    // The lookup key, compared for equality only, so the numeric values of the codes need not be
    // dense or sorted.
    MCIERROR Code;
    // Also the wording for every language value other than German, so a row must not leave it
    // null.
    const char* English;
    // Umlauts and ß take two bytes each in UTF-8, so this text can need more buffer than its count
    // of characters suggests.
    const char* German;
};

// The search runs from the top and stops at the first match: the order of rows is free, but a
// second row for the same code would never be reached. A code without a row, or a row whose text
// for the chosen language is null, is reported as unknown. Code 0 has a row too, so asking for the
// text of a success works like any other lookup. Several texts are well over 128 bytes long; a
// caller with a buffer of that size gets them shortened.
constexpr TErrorText ErrorTexts[] = {
    {0, "The command was carried out.", "Der Befehl wurde ausgeführt."},
    {MCIERR_INVALID_DEVICE_ID, "The device identifier does not name an open device.",
     "Die Gerätekennung gehört zu keinem geöffneten Gerät."},
    {MCIERR_UNRECOGNIZED_COMMAND, "The device does not know this command.", "Das Gerät kennt diesen Befehl nicht."},
    {MCIERR_UNSUPPORTED_FLAG, "The command was given an option that it does not support.",
     "Der Befehl wurde mit einer Option gegeben, die er nicht unterstützt."},
    {MCIERR_NULL_PARAMETER_BLOCK, "The command needs a parameter record, but none was given.",
     "Der Befehl braucht einen Parametersatz, aber es wurde keiner übergeben."},
    {MCIERR_MISSING_ELEMENT, "No file name or device type was given to open.",
     "Zum Öffnen wurde weder ein Dateiname noch ein Gerätetyp angegeben."},
    {MCIERR_UNKNOWN_DEVICE_TYPE, "The device type is unknown; the only device type is \"waveaudio\".",
     "Der Gerätetyp ist unbekannt; der einzige Gerätetyp ist \"waveaudio\"."},
    {MCIERR_UNKNOWN_EXTENSION,
     "The file name's extension does not tell which device plays it; wave files end in \".wav\".",
     "An der Endung des Dateinamens ist nicht zu erkennen, welches Gerät die Datei abspielt; Wave-Dateien "
     "enden auf \".wav\"."},
    {MCIERR_BAD_ALIAS, "The alias is empty or already names another open device.",
     "Der Aliasname ist leer oder gehört schon zu einem anderen geöffneten Gerät."},
    {MCIERR_FILE_NOT_FOUND, "The file could not be opened: it does not exist.",
     "Die Datei konnte nicht geöffnet werden: Sie existiert nicht."},
    {MCIERR_FILE_IS_FOLDER, "The file could not be opened: the name belongs to a folder.",
     "Die Datei konnte nicht geöffnet werden: Der Name gehört zu einem Ordner."},
    {MCIERR_FILE_NOT_REGULAR, "The file could not be opened: the name does not belong to an ordinary file.",
     "Die Datei konnte nicht geöffnet werden: Der Name gehört zu keiner gewöhnlichen Datei."},
    {MCIERR_FILE_ACCESS_DENIED, "The file could not be opened: reading it is not permitted.",
     "Die Datei konnte nicht geöffnet werden: Sie darf nicht gelesen werden."},
    {MCIERR_FILE_READ, "The file could not be read.", "Die Datei konnte nicht gelesen werden."},
    {MCIERR_FILE_EMPTY, "The file could not be opened: it is empty.",
     "Die Datei konnte nicht geöffnet werden: Sie ist leer."},
    {MCIERR_FILE_TRUNCATED, "The file is incomplete: it ends before the end of its sound data.",
     "Die Datei ist unvollständig: Sie endet vor dem Ende ihrer Tondaten."},
    {MCIERR_FILE_MALFORMED, "The file is damaged or is not a sound file that can be played.",
     "Die Datei ist beschädigt oder keine Tondatei, die sich abspielen lässt."},
    {MCIERR_FILE_ENCODING,
     "The file is a sound file, but its sound is stored in an encoding that is not supported (such as 64-bit "
     "integer samples).",
     "Die Datei ist eine Tondatei, aber ihr Ton ist in einer Kodierung gespeichert, die nicht unterstützt wird "
     "(etwa 64-Bit-Ganzzahlen)."},
    {MCIERR_FILE_CHANNELS, "The file has more channels than any speaker layout; at most 24 channels can be played.",
     "Die Datei hat mehr Kanäle als jede Lautsprecheranordnung; es lassen sich höchstens 24 Kanäle abspielen."},
    {MCIERR_NO_OUTPUT_DEVICE,
     "No sound output is available: no sound server or sound device could be opened for playback.",
     "Keine Tonausgabe verfügbar: Für die Wiedergabe ließ sich weder ein Soundserver noch ein Audiogerät "
     "öffnen."},
    {MCIERR_NO_INPUT_DEVICE,
     "No sound input is available: no sound server or sound device could be opened for recording.",
     "Kein Toneingang verfügbar: Für die Aufnahme ließ sich weder ein Soundserver noch ein Audiogerät öffnen."},
    {MCIERR_BAD_WAVE_FORMAT,
     "The wave format is not supported: use PCM with 1 or 2 channels, 8000, 11025, 22050 or 44100 samples "
     "per second and 8 or 16 bits, with a block alignment and byte rate that match.",
     "Das Wave-Format wird nicht unterstützt: Verwenden Sie PCM mit 1 oder 2 Kanälen, 8000, 11025, 22050 oder "
     "44100 Abtastwerten pro Sekunde und 8 oder 16 Bit, mit passender Blockgröße und Byterate."},
    {MCIERR_FORMAT_LOCKED,
     "The wave format can only be set on a new recording that is not running and holds no sound yet.",
     "Das Wave-Format lässt sich nur bei einer neuen Aufnahme einstellen, die nicht läuft und noch keinen Ton "
     "enthält."},
    {MCIERR_CANNOT_RECORD, "This device plays a file and cannot record; open a new recording to record.",
     "Dieses Gerät spielt eine Datei ab und kann nicht aufnehmen; öffnen Sie zum Aufnehmen eine neue Aufnahme."},
    {MCIERR_CANNOT_PLAY_RECORDING,
     "A new recording cannot be played; save it and open the saved file to play it.",
     "Eine neue Aufnahme lässt sich nicht abspielen; speichern Sie sie und öffnen Sie die gespeicherte Datei, "
     "um sie abzuspielen."},
    {MCIERR_DEVICE_RECORDING, "The device is recording; stop or pause the recording first.",
     "Das Gerät nimmt gerade auf; beenden oder unterbrechen Sie zuerst die Aufnahme."},
    {MCIERR_CANNOT_SAVE, "Only a new recording can be saved; this device plays a file.",
     "Nur eine neue Aufnahme lässt sich speichern; dieses Gerät spielt eine Datei ab."},
    {MCIERR_MISSING_FILE_NAME, "No file name was given to save the recording under.",
     "Es wurde kein Dateiname angegeben, unter dem die Aufnahme gespeichert werden soll."},
    {MCIERR_SAVE_FOLDER_MISSING, "The recording could not be saved: the folder does not exist.",
     "Die Aufnahme konnte nicht gespeichert werden: Der Ordner existiert nicht."},
    {MCIERR_SAVE_DENIED, "The recording could not be saved: writing to the folder is not permitted.",
     "Die Aufnahme konnte nicht gespeichert werden: In den Ordner darf nicht geschrieben werden."},
    {MCIERR_SAVE_TARGET_IS_FOLDER, "The recording could not be saved: the name belongs to a folder.",
     "Die Aufnahme konnte nicht gespeichert werden: Der Name gehört zu einem Ordner."},
    {MCIERR_SAVE_WRITE, "The recording could not be saved: writing the file failed, perhaps because the disk is full.",
     "Die Aufnahme konnte nicht gespeichert werden: Das Schreiben der Datei ist fehlgeschlagen, vielleicht ist "
     "der Datenträger voll."},
    {MCIERR_TEMP_FILE, "No temporary file could be made for the recording.",
     "Für die Aufnahme ließ sich keine temporäre Datei anlegen."},
    {MCIERR_OUT_OF_RANGE, "The start or end position lies outside the sound.",
     "Die Anfangs- oder Endposition liegt außerhalb der Tondaten."},
    {MCIERR_OUT_OF_RESOURCES, "There is not enough memory or there are too many threads to carry out the command.",
     "Für den Befehl reicht der Arbeitsspeicher nicht, oder es laufen schon zu viele Threads."},
    {MCIERR_PROGRAM_ENDING, "No device can be opened while the program is ending.",
     "Während das Programm beendet wird, lässt sich kein Gerät öffnen."},
    {MCIERR_RECORDING_DISK_FULL,
     "The recording has stopped: the disk that holds it is full. Everything recorded up to then is kept; stop "
     "the recording to save it, on a disk with room.",
     "Die Aufnahme wurde angehalten: Der Datenträger, auf dem sie liegt, ist voll. Alles bis dahin Aufgenommene "
     "bleibt erhalten; beenden Sie die Aufnahme, um es auf einem Datenträger mit freiem Platz zu speichern."},
    {MCIERR_MISSING_STATUS_ITEM, "The status command was given no item to report.",
     "Dem Statusbefehl wurde nicht gesagt, welche Angabe er melden soll."},
    {MCIERR_UNKNOWN_STATUS_ITEM, "The device does not know the status item that was asked for.",
     "Das Gerät kennt die erfragte Statusangabe nicht."},
    {MCIERR_BAD_TIME_FORMAT, "The time format is unknown; use milliseconds, samples or bytes.",
     "Das Zeitformat ist unbekannt; verwenden Sie Millisekunden, Abtastwerte oder Bytes."},
    {MCIERR_FLAGS_NOT_COMPATIBLE, "The command was given options that exclude each other.",
     "Der Befehl wurde mit Optionen gegeben, die einander ausschließen."},
    {MCIERR_CANNOT_SEEK_RECORDING, "A recording cannot be moved to another position; it always records at its end.",
     "Eine Aufnahme lässt sich nicht an eine andere Stelle setzen; sie nimmt immer an ihrem Ende auf."},
    {MCIERR_SERVER_NOT_ANSWERING, "The sound server does not answer; try again once it runs again.",
     "Der Soundserver antwortet nicht; versuchen Sie es erneut, sobald er wieder läuft."},
    {MCIERR_SAVE_READ_ONLY, "The recording could not be saved: the file exists and is read-only.",
     "Die Aufnahme konnte nicht gespeichert werden: Die Datei existiert schon und ist schreibgeschützt."},
    {MCIERR_SAVE_LINK_LOOP,
     "The recording could not be saved: the name is a symbolic link that leads to itself in a loop.",
     "Die Aufnahme konnte nicht gespeichert werden: Der Name ist eine symbolische Verknüpfung, die im Kreis "
     "auf sich selbst zeigt."},
    {MCIERR_MISSING_PARAMETER, "The command needs an option that says what to do, but none was given.",
     "Dem Befehl fehlt die Angabe, was er tun soll."},
    {MCIERR_RECORDING_WRITE,
     "The recording has stopped: its file could not be written. Everything recorded up to then is kept; stop "
     "the recording to save it.",
     "Die Aufnahme wurde angehalten: Ihre Datei ließ sich nicht schreiben. Alles bis dahin Aufgenommene bleibt "
     "erhalten; beenden Sie die Aufnahme, um es zu speichern."},
    {MCIERR_INPUT_LOST,
     "The recording has stopped: the sound input is gone (the sound server or the sound device went away). "
     "Everything recorded up to then is kept; stop the recording to save it.",
     "Die Aufnahme wurde angehalten: Der Toneingang ist weg (der Soundserver oder das Audiogerät ist nicht mehr "
     "da). Alles bis dahin Aufgenommene bleibt erhalten; beenden Sie die Aufnahme, um es zu speichern."},
    {MCIERR_INPUT_STALLED,
     "The sound server does not answer: the recording lacks what it does not deliver, and goes on once the "
     "server answers again.",
     "Der Soundserver antwortet nicht: Der Aufnahme fehlt, was er nicht liefert; sie geht weiter, sobald er "
     "wieder antwortet."},
    {MCIERR_TAKE_FOLDER_UNUSABLE,
     "The recording is not safe from a crash: its folder (tonwerk/recordings in the user's state folder) cannot "
     "be used, so it is kept in a temporary file, which a crash loses.",
     "Die Aufnahme ist nicht vor einem Absturz sicher: Ihr Ordner (tonwerk/recordings im Zustandsordner des "
     "Benutzers) lässt sich nicht verwenden, darum liegt sie in einer temporären Datei, die ein Absturz verliert."},
    {MCIERR_TAKE_FOLDER_FULL,
     "The recording is not safe from a crash: the disk of its folder (tonwerk/recordings in the user's state "
     "folder) is full, so it is kept in a temporary file, which a crash loses.",
     "Die Aufnahme ist nicht vor einem Absturz sicher: Der Datenträger ihres Ordners (tonwerk/recordings im "
     "Zustandsordner des Benutzers) ist voll, darum liegt sie in einer temporären Datei, die ein Absturz "
     "verliert."},
};

// Returns a pointer to a string literal, which stays valid for the whole run and must not be freed
// or written to. Null means that the table has nothing for the code.
const char* FindText(MCIERROR code, TUserLanguage language)
{
    // A plain walk over the rows is enough for a table this short, and it spares the rows from
    // having to be kept in order.
    for (const TErrorText& entry : ErrorTexts) {
        if (entry.Code == code)
            return language == TUserLanguage::German ? entry.German : entry.English;
    }
    // Null instead of a stock text, because the caller needs to tell a known code from an unknown
    // one twice: to choose the fallback and to set its result.
    return nullptr;
}

// Taking the array by reference keeps its size in the type, so sizeof gives 64 and not the size of
// a pointer, and an array of another size does not compile. The longer wording is the German one:
// 30 bytes around the number, at most 20 digits for a 64-bit value and the terminator make 51, so
// the sentence fits whole.
void FormatUnknown(MCIERROR code, TUserLanguage language, char (&text)[64])
{
    // Each wording must hold exactly one %lu, since the call below passes exactly one argument
    // whichever is chosen.
    const char* format =
        language == TUserLanguage::German ? "Der Fehlercode %lu ist unbekannt." : "The error code %lu is unknown.";
    // A variadic call does not convert its arguments to what the format expects, so the cast is
    // what makes the code match %lu whatever integer type MCIERROR is.
    std::snprintf(text, sizeof text, format, static_cast<unsigned long>(code));
}

// The bytes of text that fit into room bytes without splitting a UTF-8 sequence: a cut never leaves
// the lead byte of a character without its continuation bytes (10xxxxxx).
std::size_t FittingBytes(const char* text, std::size_t size, std::size_t room)
{
    // A text of exactly room bytes fits, because room already leaves out the terminator. Past this
    // line size is greater than room, so text[room] below is a byte of the text itself.
    if (size <= room)
        return size;
    // The byte at cut is the first one left out, not the last one kept; the loop looks at it to
    // see whether the cut falls inside a character.
    std::size_t cut = room;
    // Steps back while the first byte left out is a continuation byte. For "für" (66 C3 BC 72) and
    // room 2, text[2] is BC, so cut drops to 1; text[1] is C3, a lead byte, and only "f" is kept.
    // With room 3, text[3] is 72 and "fü" stays whole. The test for cut > 0 comes first and keeps
    // the walk from running past the start.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    // Can be 0, when room is 0 or not even the first character fits; the caller then ends up with
    // an empty string.
    return cut;
}

} // namespace

// The length counts bytes and includes the terminator. True means that the code is known and its
// whole text arrived. False does not mean that the buffer is unusable: for an unknown code or a
// shortened text it still holds a terminated string that can be shown. Only a null buffer or a
// length of 0 leaves it untouched.
bool mciGetErrorStringA(MCIERROR code, char* buffer, UINT length)
{
    // A length of 0 has to be turned away here: there is no room even for the terminator, and
    // length - 1 below would wrap round to a huge unsigned value.
    if (buffer == nullptr || length == 0)
        return false;
    // Asked once and handed to both helpers, so that the lookup and the fallback sentence use the
    // same language.
    const TUserLanguage language = UserLanguage();
    // Declared outside the branch that fills it because shown may point into it until the copy is
    // done. It stays uninitialised when the table has the text, and is not read then.
    char unknown[64];
    const char* text = FindText(code, language);
    if (text == nullptr)
        FormatUnknown(code, language, unknown);
    // From here on both kinds of text take the same path; text itself is kept, as the result still
    // depends on whether it was null.
    const char* shown = text != nullptr ? text : unknown;
    const std::size_t size = std::strlen(shown);
    // One byte is held back for the terminator. With length 1 the room is 0, nothing is copied and
    // the buffer becomes an empty string.
    const std::size_t copied = FittingBytes(shown, size, length - 1);
    std::memcpy(buffer, shown, copied);
    // The terminator is written separately because a shortened text has none at the cut. Since
    // copied is at most length - 1, the index stays inside the buffer.
    buffer[copied] = '\0';
    // The English text for code 0 has 28 bytes: a length of 29 takes it whole and gives true,
    // while 28 leaves room for 27, drops the full stop and gives false. An unknown code gives
    // false even when its sentence fits.
    return text != nullptr && copied == size;
}
