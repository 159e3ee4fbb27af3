/*
 * Enters each player class in the registry under a wide-string name equal to its class name; the
 * two sound constructors are entered alone, the rest with a family type as second argument.
 */
#include "player/registration.h"

#include "core/registry/registry.h"
#include "player/audio/mp3_sound.h"
#include "player/audio/wav_sound.h"
#include "player/slides/light.h"
#include "player/slides/slide_container.h"
#include "player/textures/texture_source.h"

void RegisterPlayerClasses() {
  RegisterClass<DS_MP3_Constructor>({L"DS_MP3_Constructor"});
  RegisterClass<DS_WAV_Constructor>({L"DS_WAV_Constructor"});
  RegisterFamilyClass<DS_2D_Light, DS_2D_Light>({L"DS_2D_Light"});
  RegisterFamilyClass<DS_SlideContainer, DS_SlideContainer>({L"DS_SlideContainer"});
  // The five texture sources share one family, while the light and the slide container each name
  // themselves as their family.
  RegisterFamilyClass<QXI_ResIDTex, QXI_TextureSRC>({L"QXI_ResIDTex"});
  RegisterFamilyClass<QXI_ImgFileTex, QXI_TextureSRC>({L"QXI_ImgFileTex"});
  RegisterFamilyClass<QXI_SoftCircleTex, QXI_TextureSRC>({L"QXI_SoftCircleTex"});
  RegisterFamilyClass<QXI_TextTexure, QXI_TextureSRC>({L"QXI_TextTexure"});
  RegisterFamilyClass<QXI_PolygonTex, QXI_TextureSRC>({L"QXI_PolygonTex"});
}
