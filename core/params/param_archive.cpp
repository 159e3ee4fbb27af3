/*
 * Reads and writes the bare values of parameters through the archive's typed stream operations. An
 * unsigned long travels as a 4-byte int, and an int field can be read through the long operation.
 */
#include "core/params/param_archive.h"

void ReadParamValue(DS_IOF_Archive& archive, int& value) { archive->ReadInt(value); }
void ReadParamValue(DS_IOF_Archive& archive, unsigned int& value) { archive->ReadUInt(value); }
void ReadParamValue(DS_IOF_Archive& archive, float& value) { archive->ReadFloat(value); }
void ReadParamValue(DS_IOF_Archive& archive, qxi_string& value) { archive->ReadWString(value); }
void ReadParamValue(DS_IOF_Archive& archive, GUID& value) { archive.ReadGuid(value); }

// Starts from the current value, so a read that leaves its target alone hands back the value
// unchanged.
void ReadParamValue(DS_IOF_Archive& archive, unsigned long& value) {
  int stored = static_cast<int>(value);
  archive->ReadInt(stored);
  value = static_cast<unsigned long>(stored);
}

void WriteParamValue(DS_IOF_Archive& archive, unsigned int value) { archive->WriteUInt(value); }
void WriteParamValue(DS_IOF_Archive& archive, unsigned long value) {
  archive->WriteInt(static_cast<int>(value));
}
void WriteParamValue(DS_IOF_Archive& archive, float value) { archive->WriteFloat(value); }

void ReadLongValue(DS_IOF_Archive& archive, int& value) {
  long stored = value;
  archive->ReadLong(stored);
  value = static_cast<int>(stored);
}
