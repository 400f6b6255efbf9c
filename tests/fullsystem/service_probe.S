# A .COM that asks the loader for its DOS services as TVNPROG.COM's runtime
# does: it copies standard input to standard output 16 bytes at a time until
# the end of file, writes the 9 bytes of the date and time calls (year low and
# high, month, day, day of the week; hour, minute, second, hundredths) as 18
# hexadecimal digits (raw, a minute of 27 would be the loader's report mark),
# then calls a function the loader does not provide (AH=30h), which ends the run.
        .code16
        .text
        .globl  _start
_start:
copy:   movb    $0x3F, %ah
        xorw    %bx, %bx
        movw    $16, %cx
        movw    $buffer, %dx
        int     $0x21
        jc      failed
        testw   %ax, %ax
        jz      copied
        movw    %ax, %cx
        movb    $0x40, %ah
        movw    $1, %bx
        movw    $buffer, %dx
        int     $0x21
        jc      failed
        jmp     copy
copied: movb    $0x2A, %ah
        int     $0x21
        movw    %cx, clock
        movb    %dh, clock + 2
        movb    %dl, clock + 3
        movb    %al, clock + 4
        movb    $0x2C, %ah
        int     $0x21
        movb    %ch, clock + 5
        movb    %cl, clock + 6
        movb    %dh, clock + 7
        movb    %dl, clock + 8
        movw    $clock, %si
        movw    $digits, %di
        movw    $9, %cx
        movw    $hex_digits, %bx
to_hex: lodsb
        movb    %al, %ah
        shrb    $4, %al
        xlat
        stosb
        movb    %ah, %al
        andb    $0x0F, %al
        xlat
        stosb
        loop    to_hex
        movb    $0x40, %ah
        movw    $1, %bx
        movw    $18, %cx
        movw    $digits, %dx
        int     $0x21
        movb    $0x30, %ah
        int     $0x21
        movw    $0x4C00, %ax
        int     $0x21
failed: movw    $0x4C01, %ax
        int     $0x21

        .data
clock:  .fill   9
digits: .fill   18
hex_digits:
        .ascii  "0123456789ABCDEF"
buffer: .fill   16

        .section .note.GNU-stack, "", @progbits
