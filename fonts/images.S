/* The font images, drawn at build time by vantorn-make-fonts, taken into the program as they are:
   constant data, found by fonts/catalogue.cpp between each image's start and end symbols. The
   assembler finds the files in the build's font folder (-I). */

        .section .rodata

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

        image big5
        image gb2312
        image korean
        image kanji
        image korean_u
        image korean2
        image korean_24col
        image korean3

/* Constant data only: the stack stays not executable. */
        .section .note.GNU-stack, "", @progbits
