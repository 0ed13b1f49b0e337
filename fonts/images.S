/* The font images, drawn at build time by vantorn-make-fonts, taken into the program as they are:
   constant data, found by fonts/catalogue.cpp between each image's start and end symbols. The
   assembler finds the files in the build's font folder (-I). */

#ifdef _WIN32
/* A Windows program's read-only data section; its symbols have no ELF visibility, type or size,
   and a section's alignment there stops at 8 KiB. */
        .section .rdata,"dr"
#define PAGE_ALIGN .balign 8192

        .macro image name
        .global vantorn_font_\name, vantorn_font_\name\()_end
        .balign 16
vantorn_font_\name:
        .incbin "\name\().bin"
vantorn_font_\name\()_end:
        .endm
#else
        .section .rodata
#define PAGE_ALIGN .balign 65536

        .macro image name
        .global vantorn_font_\name, vantorn_font_\name\()_end
        .hidden vantorn_font_\name, vantorn_font_\name\()_end
        .type vantorn_font_\name, @object
        .balign 16
vantorn_font_\name:
        .incbin "\name\().bin"
vantorn_font_\name\()_end:
        .size vantorn_font_\name, vantorn_font_\name\()_end - vantorn_font_\name
        .endm
#endif

/* The images sit on 64 KiB pages of their own: the kernel maps a file's cached pages around a
   fault in windows of that size, so a run that reads the constants beside them maps none of them. */
        PAGE_ALIGN
        image big5
        image gb2312
        image korean
        image kanji
        image korean_u
        image korean2
        image korean_24col
        image korean3
        PAGE_ALIGN

#ifndef _WIN32
/* Constant data only: the stack stays not executable. */
        .section .note.GNU-stack, "", @progbits
#endif
