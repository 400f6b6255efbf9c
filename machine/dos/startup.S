# Entry of TVNPROG.COM. DOS starts a .COM program at offset 0x100 with CS, DS,
# ES and SS all holding the program segment. Where it leaves SP tells nothing:
# some DOSes set FFFEh whatever the size of the memory block. The block ends at
# the segment stored at PSP:0002; the program needs __stack_limit bytes of it,
# and its stack starts at the end of what it owns, so that neither its data nor
# its stack (nor the stack of the "Not enough memory" path) lies outside it.
        .code16
        .section .text.entry, "ax"
        .globl  _start
_start:
        cld
        movw    0x0002, %ax             # the segment behind the block
        movw    %cs, %dx
        subw    %dx, %ax                # paragraphs the program owns
        jb      no_memory
        movw    $STACK_TOP, %sp
        cmpw    $0x1000, %ax
        jae     1f                      # the whole segment
        shlw    $4, %ax
        movw    %ax, %sp                # the end of the block
        cmpw    $__stack_limit, %ax
        jb      no_memory
1:      movzwl  %sp, %esp               # the compiled code addresses the stack through ESP
        movw    $__bss_start, %di       # the zero-filled data
        movw    $__bss_end, %cx
        subw    %di, %cx
        xorb    %al, %al
        rep stosb
        call    set_up_coprocessor
        calll   DosStart                # ends the process with TvnMain's status

# The progress percentages are computed with x87 instructions. With a
# coprocessor present, its precision is set to that of a double (control word
# 027Fh: round to nearest, all exceptions masked), so that each division and
# multiplication rounds exactly as the host build's double arithmetic does.
# The machine status word's EM bit says that there is none to ask; otherwise
# FNINIT and FNSTSW, which do not wait, tell whether one answers.
set_up_coprocessor:
        smsw    %ax
        testb   $0x04, %al              # EM
        jnz     1f
        fninit
        pushw   $0x5A5A
        movw    %sp, %bx
        fnstsw  (%bx)                   # a coprocessor stores a status of 0
        popw    %ax
        testb   %al, %al
        jnz     1f
        fldcw   double_precision
1:      ret

double_precision:
        .word   0x027F

no_memory:
        movw    $no_memory_text, %dx
        movb    $0x09, %ah
        int     $0x21
        movw    $0x4C01, %ax
        int     $0x21

no_memory_text:
        .ascii  "Not enough memory\r\n$"

        .section .note.GNU-stack, "", @progbits
